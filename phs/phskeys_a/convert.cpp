#include "phs/phskeys_a/convert.h"

#include <cstdint>
#include <string>

#include "frame/number.h"
#include "frame/profile.h"
#include "frame/text.h"
#include "phs/converters.h"
#include "phs/tempo_scale.h"

namespace phs::phskeys_a {

namespace {

constexpr int kBufferLength = kPhsKeyTable.bufferLength;
constexpr int kMiddleTextLines = 10;

// A note moves the position counter by a quarter of its key text's length.
constexpr size_t kCharactersPerPosition = 4;

// "harf1" to "harf10" of section "中間文字", each present one as a line of its own.
void appendMiddleText(std::u32string& resultText, const std::u32string& definitionPath) {
  for (int i = 1; i <= kMiddleTextLines; ++i) {
    const std::u32string line = frame::readProfileText(
        definitionPath, U"中間文字", U"harf" + frame::decimalText(i), U"non", kBufferLength);
    if (line == U"non")
      continue;
    resultText += line;
    resultText += frame::kCrLf;
  }
}

// The setting in two characters: 5 gives "05", 123 gives "23", -3 gives "-3".
std::u32string tempoLine(int setting) {
  return U"[" + std::u32string(frame::rightChars(U"00" + frame::decimalText(setting), 2)) + U"]" +
         std::u32string(frame::kCrLf);
}

}  // namespace

frame::ConversionResult convert(const frame::ExchangeJob& job, const frame::KeyTable& table,
                                frame::RunState& state) {
  frame::finestLengthCheck(job);
  const double sixteenth = sixteenthDuration(job.tempo);
  const TempoScale scale = readTempoScale(job.definitionPath, kBufferLength);
  const int setting = chooseTempoSetting(scale, sixteenth);

  std::u32string resultText;
  int64_t position = 1;
  for (int64_t n = 1; n <= job.noteCount; ++n) {
    state.noteNumber = n;
    const frame::NoteParts note = frame::splitNoteCode(job.noteCodes[n]);
    const std::u32string& keyText = table.keyText(note.pitchIndex, note.lengthIndex);
    appendNoteLine(resultText, position, keyText);
    position += keyText.size() / kCharactersPerPosition;
  }
  state.noteNumber = job.noteCount + 1;

  appendMiddleText(resultText, job.definitionPath);
  resultText += tempoLine(setting);
  return resultText;
}

}  // namespace phs::phskeys_a
