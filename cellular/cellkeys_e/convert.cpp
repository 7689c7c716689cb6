#include "cellular/cellkeys_e/convert.h"

#include <array>
#include <string>

#include "frame/shift_jis.h"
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

// A change key as it goes into the result: its text in Shift_JIS and the note-key presses in
// it. Every piece of a line ends with a blank, so the presses of a line are the sum of its
// pieces' presses.
struct ChangeKey {
  std::string bytes;
  int64_t presses;
};

ChangeKey changeKey(const std::u32string& keyText) {
  return {frame::encodeShiftJis(keyText), noteKeyPresses(keyText)};
}

// Whether the note's sharpness differs from what the handset remembers for its letter, so
// that the half-step key is pressed; the letter's state follows the note.
bool takesHalfStep(HandsetState& handset, std::u32string_view keyName) {
  if (keyName.empty())
    return false;
  size_t letter = kSharpLetters.find(keyName.front());
  if (letter == std::u32string_view::npos)
    return false;
  bool sharp = keyName.find(U's') != std::u32string_view::npos;
  if (sharp == handset.sharp[letter])
    return false;
  handset.sharp[letter] = sharp;
  return true;
}

// Presses of the octave key that bring the selector to the note's octave (the digit that is
// the second character of its note name); the selector then stands on it. A note name
// without a digit there (the rest row) leaves the selector alone.
int octaveKeyPresses(HandsetState& handset, std::u32string_view noteName) {
  if (noteName.size() < 2 || noteName[1] < U'0' || noteName[1] > U'9')
    return 0;
  int octave = static_cast<int>(noteName[1] - U'0');
  if (octave == handset.octave)
    return 0;
  int presses = octavePresses(handset.octave, octave);
  handset.octave = octave;
  return presses;
}

// The note keys of one cell of the table: whether they hold "non", the presses in its key
// text, and the keys that follow a note's change keys (the key text again for each further
// sixteenth step, then the rest's closing text). Made the first time a note of the cell comes.
struct CellKeys {
  bool missing = false;
  int64_t keyPresses = -1;  // -1 until made
  std::string tailBytes;
  int64_t tailPresses = 0;
};

const CellKeys& cellKeys(CellKeys& keys, const frame::KeyCell& cell, int lengthIndex,
                         const ChangeKey& restClosing) {
  if (keys.keyPresses >= 0)
    return keys;
  keys.missing = cell.keyText.find(frame::kMissingKeyText) != std::u32string::npos;
  keys.keyPresses = noteKeyPresses(cell.keyText);
  if (int repeats = repeatCount(lengthIndex); repeats > 0) {
    for (int more = 1; more < repeats; ++more)
      keys.tailBytes += cell.keyBytes;
    keys.tailBytes += restClosing.bytes;
    keys.tailPresses = (repeats - 1) * keys.keyPresses + restClosing.presses;
  }
  return keys;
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
  const ChangeKey halfStepKey = changeKey(
      frame::profileText(input.profile, kHalfStepKey, kBufferLength) + std::u32string(kBlank));
  const ChangeKey octaveKey = changeKey(
      frame::profileText(input.profile, kOctaveKey, kBufferLength) + std::u32string(kBlank));
  const int64_t noteLimit = frame::readNoteLimit(input.profile, kBufferLength);
  frame::finestLengthCheck(input.job);

  const frame::KeyTable& table = input.table;
  const ChangeKey restClosing = changeKey(table.keyText(0, frame::kSixteenth));
  std::array<CellKeys, frame::kPitchCount * frame::kLengthsPerPitch> madeKeys;
  HandsetState handset;
  int64_t position = 1;
  return frame::forEachNote(
      input.job, state,
      [&](int64_t n, frame::NoteParts note) -> std::optional<frame::ConversionFailure> {
        const frame::KeyCell& cell = table.cell(note.pitchIndex, note.lengthIndex);
        const CellKeys& keys =
            cellKeys(madeKeys[note.pitchIndex * frame::kLengthsPerPitch + note.lengthIndex], cell,
                     note.lengthIndex, restClosing);
        if (keys.missing)
          return frame::noteOutOfRange(n);
        text.appendLabel(n, 3);
        text.appendEncoded("(");
        text.appendLabel(position, 3);
        text.appendEncoded(")= ");
        text.appendEncoded(cell.keyBytes);
        position += keys.keyPresses;
        if (frame::leftChars(cell.keyName, 5) != U"kyufu") {
          if (takesHalfStep(handset, cell.keyName)) {
            text.appendEncoded(halfStepKey.bytes);
            position += halfStepKey.presses;
          }
          for (int press = octaveKeyPresses(handset, table.noteName(note.pitchIndex)); press > 0;
               --press) {
            text.appendEncoded(octaveKey.bytes);
            position += octaveKey.presses;
          }
        }
        text.appendEncoded(keys.tailBytes);
        position += keys.tailPresses;
        text.appendEncoded("\r\n");
        if (position > noteLimit)
          return frame::noteLimitExceeded(noteLimit, n);
        return std::nullopt;
      });
}

}  // namespace cellular::cellkeys_e
