#include "phs/phskeys_b/convert.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "frame/number.h"
#include "frame/profile.h"
#include "frame/text.h"
#include "phs/converters.h"
#include "phs/tempo_steps.h"

namespace phs::phskeys_b {

namespace {

constexpr int kBufferLength = kPhsKeyTable.bufferLength;
constexpr int kStepCount = 10;

// "[4]   Tempo = 108" CR LF, or with the switch set to "value": "Tempo = 108", CR LF, CR LF.
std::u32string tempoHeader(const std::u32string& definitionPath, int16_t tempo) {
  const TempoSteps steps = readTempoSteps(definitionPath, kStepCount, kBufferLength);
  const bool valueForm = frame::readProfileText(definitionPath, U"テンポ", U"infovalue", U"No",
                                                kBufferLength) == U"value";
  const int step = selectTempoStep(steps, tempo);
  std::u32string header = U"Tempo = " + stepValueText(steps.values[step]) + U"\r\n";
  if (valueForm)
    return header + U"\r\n";
  return U"[" + frame::decimalText(step) + U"]   " + header;
}

frame::ConversionFailure missingKey(int64_t noteNumber) {
  return {U"音符範囲を超えました（この機種では使用できない音符です）　" +
          std::u32string(frame::kCrLf) + frame::noteNumberLine(noteNumber)};
}

// The closing text takes the place of the last five characters: after a note line, its
// CR LF and the last three characters of its key text.
void closeWith(std::u32string& resultText, std::u32string_view closingText) {
  resultText.erase(resultText.size() - std::min<size_t>(resultText.size(), 5));
  resultText += closingText;
  resultText += frame::kCrLf;
}

}  // namespace

frame::ConversionResult convert(const frame::ExchangeJob& job, const frame::KeyTable& table,
                                frame::RunState& state) {
  const int16_t noteLimit = frame::readNoteLimit(job.definitionPath, kBufferLength);
  const int16_t tempo = frame::int16OrFail(job.tempo);
  std::u32string resultText = tempoHeader(job.definitionPath, tempo);

  for (int64_t n = 1; n <= job.noteCount; ++n) {
    state.noteNumber = n;
    const frame::NoteParts note = frame::splitNoteCode(job.noteCodes[n]);
    const std::u32string& keyText = table.keyText(note.pitchIndex, note.lengthIndex);
    if (keyText == U"non")
      return missingKey(n);
    if (n > noteLimit)
      return frame::noteLimitExceeded(noteLimit, n);
    appendNoteLine(resultText, n, keyText);
  }
  state.noteNumber = job.noteCount + 1;

  const std::u32string closingText =
      frame::readProfileText(job.definitionPath, U"音符", U"setlast", U"", kBufferLength);
  if (!closingText.empty())
    closeWith(resultText, closingText);
  return resultText;
}

}  // namespace phs::phskeys_b
