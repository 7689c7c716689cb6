#include "phs/phskeys_b/convert.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "frame/number.h"
#include "frame/text.h"
#include "phs/converters.h"
#include "phs/tempo_steps.h"

namespace phs::phskeys_b {

namespace {

constexpr int kBufferLength = kPhsKeyTable.bufferLength;

// "[4]   Tempo = 108" CR LF, or with the switch set to "value": "Tempo = 108", CR LF, CR LF.
std::u32string tempoHeader(const frame::Profile& profile, int16_t tempo) {
  const TempoSteps steps = readTempoSteps(profile, kTempoSteps, kBufferLength);
  const bool valueForm = frame::profileText(profile, kTempoFormKey, kBufferLength) == U"value";
  const int step = selectTempoStep(steps, tempo);
  std::u32string header =
      U"Tempo = " + stepValueText(steps.values[step]) + std::u32string(frame::kCrLf);
  if (valueForm)
    return header + std::u32string(frame::kCrLf);
  return U"[" + frame::decimalText(step) + U"]   " + header;
}

frame::ConversionFailure missingKey(int64_t noteNumber) {
  return {U"音符範囲を超えました（この機種では使用できない音符です）　" +
          std::u32string(frame::kCrLf) + frame::noteNumberLine(noteNumber)};
}

// The closing text takes the place of the last five characters of the result text: after a
// note line, its CR LF and the last three characters of its key text. `last` is the result
// text's last line, or its header, which holds at least five characters.
void closeWith(std::u32string& last, std::u32string_view closingText) {
  last.erase(last.size() - std::min<size_t>(last.size(), 5));
  last += closingText;
  last += frame::kCrLf;
}

}  // namespace

std::optional<frame::ConversionFailure> convert(const frame::StepInput& input,
                                                frame::ResultText& text, frame::RunState& state) {
  const int16_t noteLimit = frame::readNoteLimit(input.profile, kBufferLength);
  const int16_t tempo = frame::int16OrFail(input.job.tempo);
  const std::u32string header = tempoHeader(input.profile, tempo);
  // A melody past the limit fails at note noteLimit + 1, if not before: its lines are not kept.
  if (input.job.noteCount >= 1 && input.job.noteCount > noteLimit)
    text.dropAll();
  NoteLines lines;
  const auto nothing = [](std::u32string_view) { return 0; };
  // The last note line waits, so that the closing text may still end it.
  std::optional<frame::NoteParts> last;
  const NoteCell* lastCell = nullptr;
  int64_t lastNumber = 0;
  std::optional<frame::ConversionFailure> refusal = frame::forEachNote(
      input.job, state,
      [&](int64_t n, frame::NoteParts note) -> std::optional<frame::ConversionFailure> {
        const NoteCell& cell = noteCell(lines, input.table, note, nothing);
        if (cell.missing)
          return missingKey(n);
        if (n > noteLimit)
          return frame::noteLimitExceeded(noteLimit, n);
        if (lastCell)
          writeNoteLine(text, lines, lastNumber, *lastCell);
        else
          text.append(header);
        last = note;
        lastCell = &cell;
        lastNumber = n;
        return std::nullopt;
      });
  if (refusal)
    return refusal;
  endNoteLines(text, lines);

  std::u32string lastLine = header;
  if (last)
    makeNoteLine(lastLine, lastNumber, input.table.cell(*last).keyText);
  const std::u32string closingText = frame::profileText(input.profile, kClosingKey, kBufferLength);
  if (!closingText.empty())
    closeWith(lastLine, closingText);
  text.append(lastLine);
  return std::nullopt;
}

}  // namespace phs::phskeys_b
