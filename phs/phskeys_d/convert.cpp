#include "phs/phskeys_d/convert.h"

#include <cstdint>
#include <string>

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

std::optional<frame::ConversionFailure> convert(const frame::StepInput& input,
                                                frame::ResultText& text, frame::RunState& state) {
  const int16_t noteLimit = frame::readNoteLimit(input.profile, kBufferLength);
  frame::finestLengthCheck(input.job);
  // The handset needs a tempo range in its file, though nothing of it reaches the result.
  readTempoScale(input.profile, kBufferLength);

  NoteLines lines;
  const auto notePresses = [](std::u32string_view keys) {
    return frame::countOccurrences(keys, kNoteKeyPress);
  };
  int64_t presses = 0;
  const std::optional<frame::ConversionFailure> refusal = frame::forEachNote(
      input.job, state,
      [&](int64_t n, frame::NoteParts note) -> std::optional<frame::ConversionFailure> {
        const NoteCell& cell = noteCell(lines, input.table, note, notePresses);
        if (cell.missing)
          frame::fail(frame::FailureKind::kDivisionByZero);  // reported with the range text
        writeNoteLine(text, lines, n, cell);
        presses += cell.count;
        if (presses > noteLimit)
          return frame::noteLimitExceeded(noteLimit, n);
        return std::nullopt;
      });
  endNoteLines(text, lines);
  return refusal;
}

}  // namespace phs::phskeys_d
