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
  frame::CellMemo<int64_t> pressCounts;
  int64_t presses = 0;
  const std::optional<frame::ConversionFailure> refusal = frame::forEachNote(
      input.job, state,
      [&](int64_t n, frame::NoteParts note) -> std::optional<frame::ConversionFailure> {
        const frame::KeyCell& cell = input.table.cell(note);
        if (cell.keyText == frame::kMissingKeyText)
          frame::fail(frame::FailureKind::kDivisionByZero);  // reported with the range text
        writeNoteLine(text, lines, n, note, cell);
        presses += frame::cellMemo(pressCounts, note, cell, [](const frame::KeyCell& made) {
          return frame::countOccurrences(made.keyText, kNoteKeyPress);
        });
        if (presses > noteLimit)
          return frame::noteLimitExceeded(noteLimit, n);
        return std::nullopt;
      });
  endNoteLines(text, lines);
  return refusal;
}

}  // namespace phs::phskeys_d
