#include "cellular/cellkeys_e/convert.h"

#include <array>
#include <string>

#include "frame/text.h"

namespace cellular::cellkeys_e {

namespace {

constexpr int kBufferLength = kKeyTableOptions.bufferLength;
constexpr std::u32string_view kBlank = U" ";

// The five letters whose sharpness the handset remembers, in the order they are tested.
constexpr std::u32string_view kSharpLetters = U"cdfga";

// The handset's state while the melody is typed: all letters natural, octave 4.
struct HandsetState {
  std::array<bool, kSharpLetters.size()> sharp{};
  int octave = 4;
};

// The half-step key text, when the note's sharpness differs from what the handset remembers
// for its letter; the letter's state follows the note.
std::u32string_view halfStepKeys(HandsetState& handset, std::u32string_view keyName,
                                 std::u32string_view halfStepKeyText) {
  if (keyName.empty())
    return {};
  size_t letter = kSharpLetters.find(keyName.front());
  if (letter == std::u32string_view::npos)
    return {};
  bool sharp = keyName.find(U's') != std::u32string_view::npos;
  if (sharp == handset.sharp[letter])
    return {};
  handset.sharp[letter] = sharp;
  return halfStepKeyText;
}

// Appends the octave key text as often as the selector needs to reach the note's octave (the
// digit that is the second character of its note name); the selector then stands on it. A
// note name without a digit there (the rest row) leaves the selector alone.
void appendOctaveKeys(std::u32string& keys, HandsetState& handset, std::u32string_view noteName,
                      std::u32string_view octaveKeyText) {
  if (noteName.size() < 2 || noteName[1] < U'0' || noteName[1] > U'9')
    return;
  int octave = static_cast<int>(noteName[1] - U'0');
  if (octave == handset.octave)
    return;
  for (int press = octavePresses(handset.octave, octave); press > 0; --press)
    keys += octaveKeyText;
  handset.octave = octave;
}

}  // namespace

int repeatCount(int lengthIndex) {
  static constexpr int kRepeats[] = {15, 7, 11, 3, 5, 1, 2, 0, 0};
  constexpr int kCount = static_cast<int>(std::size(kRepeats));
  return lengthIndex >= 0 && lengthIndex < kCount ? kRepeats[lengthIndex] : 0;
}

int octavePresses(int from, int to) {
  if (from < 3 || from > 5 || to < 3 || to > 5)
    return 0;
  // The selector steps 3, 4, 5 and back to 3.
  return (to - from + 3) % 3;
}

int64_t noteKeyPresses(std::u32string_view keys) {
  int64_t presses = 0;
  for (size_t at = keys.find(U'['); at != std::u32string_view::npos; at = keys.find(U'[', at + 1))
    if (at + 1 < keys.size() && keys[at + 1] >= U'0' && keys[at + 1] <= U'7')
      ++presses;
  return presses;
}

std::optional<frame::ConversionFailure> convert(const frame::StepInput& input,
                                                frame::ResultText& text, frame::RunState& state) {
  const std::u32string halfStepKeyText =
      frame::profileText(input.profile, kHalfStepKey, kBufferLength) + std::u32string(kBlank);
  const std::u32string octaveKeyText =
      frame::profileText(input.profile, kOctaveKey, kBufferLength) + std::u32string(kBlank);
  const int64_t noteLimit = frame::readNoteLimit(input.profile, kBufferLength);
  frame::finestLengthCheck(input.job);

  const frame::KeyTable& table = input.table;
  const std::u32string& restClosingText = table.keyText(0, frame::kSixteenth);
  HandsetState handset;
  std::u32string line;
  int64_t position = 1;
  return frame::forEachNote(
      input.job, state,
      [&](int64_t n, frame::NoteParts note) -> std::optional<frame::ConversionFailure> {
        const std::u32string& keyText = table.keyText(note.pitchIndex, note.lengthIndex);
        if (keyText.find(frame::kMissingKeyText) != std::u32string::npos)
          return frame::noteOutOfRange(n);
        line.clear();
        frame::appendLineLabel(line, n, 3);
        line += U"(";
        frame::appendLineLabel(line, position, 3);
        line += U")= ";
        const size_t keysStart = line.size();
        line += keyText;
        const std::u32string& keyName = table.keyName(note.pitchIndex, note.lengthIndex);
        if (frame::leftChars(keyName, 5) != U"kyufu") {
          line += halfStepKeys(handset, keyName, halfStepKeyText);
          appendOctaveKeys(line, handset, table.noteName(note.pitchIndex), octaveKeyText);
        }
        if (int repeats = repeatCount(note.lengthIndex); repeats > 0) {
          for (int more = 1; more < repeats; ++more)
            line += keyText;
          line += restClosingText;
        }
        position += noteKeyPresses(std::u32string_view(line).substr(keysStart));
        line += frame::kCrLf;
        text.append(line);
        if (position > noteLimit)
          return frame::noteLimitExceeded(noteLimit, n);
        return std::nullopt;
      });
}

}  // namespace cellular::cellkeys_e
