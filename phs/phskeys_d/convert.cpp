#include "phs/phskeys_d/convert.h"

#include <cstdint>
#include <string>

#include "frame/profile.h"
#include "frame/text.h"
#include "phs/converters.h"
#include "phs/tempo_scale.h"

namespace phs::phskeys_d {

namespace {

constexpr int kBufferLength = kPhsKeyTable.bufferLength;

// The note limit bounds the occurrences of this mark over all key texts of the melody, not
// the number of notes.
constexpr std::u32string_view kNoteKeyPress = U"[#";

}  // namespace

frame::ConversionResult convert(const frame::ExchangeJob& job, const frame::KeyTable& table,
                                frame::RunState& state) {
  const int16_t noteLimit = frame::readNoteLimit(job.definitionPath, kBufferLength);
  frame::finestLengthCheck(job);
  // The handset needs a tempo range in its file, though nothing of it reaches the result.
  readTempoScale(job.definitionPath, kBufferLength);

  std::u32string resultText;
  int64_t presses = 0;
  for (int64_t n = 1; n <= job.noteCount; ++n) {
    state.noteNumber = n;
    const frame::NoteParts note = frame::splitNoteCode(job.noteCodes[n]);
    const std::u32string& keyText = table.keyText(note.pitchIndex, note.lengthIndex);
    if (keyText == U"non")
      frame::fail(frame::FailureKind::kDivisionByZero);  // reported with the range text
    appendNoteLine(resultText, n, keyText);
    presses += frame::countOccurrences(keyText, kNoteKeyPress);
    if (presses > noteLimit)
      return frame::noteLimitExceeded(noteLimit, n);
  }
  state.noteNumber = job.noteCount + 1;
  return resultText;
}

}  // namespace phs::phskeys_d
