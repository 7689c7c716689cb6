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

// The handset's state while the melody is typed: all letters natural, octave 4. Slot 0 of
// `sharp` stands for the notes without one of the letters, so that every note has a slot.
struct HandsetState {
  std::array<bool, kSharpLetters.size() + 1> sharp{};
  int octave = 4;
};

// Key texts as they go into the result: in Shift_JIS, and the note-key presses in them. Every
// piece of a line ends with a blank, so the presses of a line are the sum of its pieces'
// presses.
struct KeyPiece {
  frame::LinePiece bytes;
  int64_t presses;
};

KeyPiece keyPiece(std::u32string_view keyText, frame::LinePieces& pieces) {
  return {pieces.add({frame::encodeShiftJis(keyText)}), noteKeyPresses(keyText)};
}

// The change keys a note may take, by its presses of the half-step key (0 or 1) and of the
// octave key (0 to 2): the half-step key first, then the octave key as often as it is pressed.
using ChangeKeys = std::array<std::array<KeyPiece, 3>, 2>;

ChangeKeys changeKeys(std::u32string_view halfStepKey, std::u32string_view octaveKey,
                      frame::LinePieces& pieces) {
  ChangeKeys keys;
  for (size_t halfSteps = 0; halfSteps < keys.size(); ++halfSteps) {
    std::u32string text(halfSteps ? halfStepKey : U"");
    for (KeyPiece& key : keys[halfSteps]) {
      key = keyPiece(text, pieces);
      text += octaveKey;
    }
  }
  return keys;
}

// A key text repeated for the further sixteenth steps is kept written out up to this size; a
// longer one is copied again for each step, so that a file of long key texts costs no more
// memory than the texts themselves.
constexpr size_t kLongestRepeats = 1024;

// What comes between the position label and the key text.
constexpr std::string_view kHeadMark = ")= ";

// What the notes of one cell of the table need, made the first time a note of the cell comes:
// whether the key text holds "non", what follows the position label (the head: ")= " and the
// key text), the note-key presses in it, what follows a note's change keys (the tail: the key
// text again for each further sixteenth step, then the rest's closing text, and the line
// break), and what the change keys depend on: the letter of the key name, its sharpness, and
// the octave of the row.
//
// A long melody spreads its notes over hundreds of cells, which all stay in the first-level
// cache as records of half a cache line: head and tail lie in one piece.
struct alignas(32) CellKeys {
  frame::LinePiece headAndTail;
  uint16_t headSize = 0;
  // The note-key presses of the key text and the tail: a key text of at most 1024 characters
  // holds at most 512, the tail at most 14 key texts and the closing text.
  int16_t presses = 0;
  int8_t moreRepeats = 0;  // further repeats of the key text not written out in the tail
  int8_t letter = -1;      // in kSharpLetters, or -1
  int8_t octave = -1;      // the digit that is the second character of the note name, or -1
  bool sharp = false;
  bool missing = false;
  uint32_t mostBytes = 0;  // the most a line of the cell takes, change keys aside

  frame::LinePiece head() const { return headAndTail.part(0, headSize); }
  frame::LinePiece tail() const {
    return headAndTail.part(headSize, headAndTail.size() - headSize);
  }
  // The key text alone, repeated where the tail does not hold the repeats.
  frame::LinePiece key() const {
    return headAndTail.part(kHeadMark.size(), headSize - kHeadMark.size());
  }
};
// The narrow fields hold what a key text of the profile buffer's length can give.
static_assert(kBufferLength <= 1024 && sizeof(CellKeys) == 32);

void makeChangeState(CellKeys& keys, std::u32string_view keyName, std::u32string_view noteName) {
  // A rest changes nothing: "kyufu" has neither a letter nor an octave.
  if (!keyName.empty()) {
    const size_t letter = kSharpLetters.find(keyName.front());
    keys.letter = letter == std::u32string_view::npos ? -1 : static_cast<int8_t>(letter);
  }
  keys.sharp = keyName.find(U's') != std::u32string_view::npos;
  if (noteName.size() >= 2 && noteName[1] >= U'0' && noteName[1] <= U'9')
    keys.octave = static_cast<int8_t>(noteName[1] - U'0');
}

// The texts a cell's record is put together in, kept from cell to cell.
struct CellTexts {
  std::string keyBytes;
  std::string tail;
};

// Made once a cell, and kept out of the note loop.
[[gnu::noinline]] CellKeys cellKeys(const frame::KeyCell& cell, const frame::KeyTable& table,
                                    frame::NoteParts note, const KeyPiece& restClosing,
                                    CellTexts& texts, frame::LinePieces& pieces) {
  CellKeys keys;
  keys.missing = cell.keyText.find(frame::kMissingKeyText) != std::u32string::npos;
  std::string& keyBytes = texts.keyBytes;
  frame::encodeShiftJis(cell.keyText, keyBytes);
  const auto keyPresses = static_cast<int16_t>(noteKeyPresses(cell.keyText));
  keys.presses = keyPresses;
  std::string& tail = texts.tail;
  tail.clear();
  if (int repeats = repeatCount(note.lengthIndex); repeats > 0) {
    keys.moreRepeats = static_cast<int8_t>(repeats - 1);
    if (static_cast<size_t>(keys.moreRepeats) * keyBytes.size() <= kLongestRepeats) {
      for (; keys.moreRepeats > 0; --keys.moreRepeats)
        tail += keyBytes;
    }
    tail += restClosing.bytes.view();
    keys.presses = static_cast<int16_t>(repeats * keyPresses + restClosing.presses);
  }
  tail += "\r\n";
  keys.headAndTail = pieces.add({kHeadMark, keyBytes, tail});
  keys.headSize = static_cast<uint16_t>(kHeadMark.size() + keyBytes.size());
  makeChangeState(keys, cell.keyName, table.noteName(note.pitchIndex));
  // Two labels of four bytes written, and the "(" between them.
  keys.mostBytes = static_cast<uint32_t>(9 + keys.headAndTail.size() +
                                         static_cast<size_t>(keys.moreRepeats) * keyBytes.size());
  return keys;
}

// Which change keys a note takes varies from note to note, so they are found without
// branches, which would be mispredicted.

// 1 when the note's sharpness differs from what the handset remembers for its letter, so that
// the half-step key is pressed, else 0; the letter's state follows the note.
size_t halfStepPresses(HandsetState& handset, const CellKeys& keys) {
  bool& remembered = handset.sharp[static_cast<size_t>(keys.letter + 1)];
  const bool presses = (keys.letter >= 0) & (remembered != keys.sharp);
  remembered = keys.sharp;
  return presses;
}

// octavePresses for the octaves 0 to 9 that a note name's digit gives.
constexpr auto kOctavePresses = [] {
  std::array<std::array<int, 10>, 10> presses{};
  for (int from = 0; from < 10; ++from) {
    for (int to = 0; to < 10; ++to)
      presses[from][to] = octavePresses(from, to);
  }
  return presses;
}();

// Presses of the octave key that bring the selector to the note's octave; the selector then
// stands on it. A row without an octave (the rests) leaves the selector alone.
size_t octaveKeyPresses(HandsetState& handset, const CellKeys& keys) {
  const bool hasOctave = keys.octave >= 0;
  const int presses = hasOctave ? kOctavePresses[handset.octave][keys.octave] : 0;
  handset.octave = hasOctave ? keys.octave : handset.octave;
  return static_cast<size_t>(presses);
}

}  // namespace

int repeatCount(int lengthIndex) {
  static constexpr int kRepeats[] = {15, 7, 11, 3, 5, 1, 2, 0, 0};
  constexpr int kCount = static_cast<int>(std::size(kRepeats));
  return lengthIndex >= 0 && lengthIndex < kCount ? kRepeats[lengthIndex] : 0;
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
  frame::LinePieces pieces;
  const std::u32string halfStepKey =
      frame::profileText(input.profile, kHalfStepKey, kBufferLength) + std::u32string(kBlank);
  const std::u32string octaveKey =
      frame::profileText(input.profile, kOctaveKey, kBufferLength) + std::u32string(kBlank);
  const ChangeKeys changes = changeKeys(halfStepKey, octaveKey, pieces);
  const int64_t noteLimit = frame::readNoteLimit(input.profile, kBufferLength);
  frame::finestLengthCheck(input.job);

  const frame::KeyTable& table = input.table;
  const KeyPiece restClosing = keyPiece(table.keyText(0, frame::kSixteenth), pieces);
  // The most the change keys add to a line: the half-step key and two octave keys.
  const size_t changeKeysBytes = changes[1][2].bytes.size();
  frame::CellMemo<CellKeys> madeKeys;
  CellTexts cellTexts;
  HandsetState handset;
  int64_t position = 1;
  size_t noteColumn = 0;
  frame::LineRoom lines;
  const std::optional<frame::ConversionFailure> refusal = frame::forEachNote(
      input.job, state,
      [&](int64_t n, frame::NoteParts note) -> std::optional<frame::ConversionFailure> {
        const CellKeys& keys =
            frame::cellMemo(madeKeys, table, note, [&](const frame::KeyCell& made) {
              return cellKeys(made, table, note, restClosing, cellTexts, pieces);
            });
        if (keys.missing)
          return frame::noteOutOfRange(n);
        char* out = lines.start(text, keys.mostBytes + changeKeysBytes);
        noteColumn = frame::nextLabelColumn(noteColumn, 1);
        out = frame::writeColumnLabel(out, noteColumn, 3);
        *out++ = '(';
        out = frame::writeLabel(out, position, 3);
        out = frame::writePiece(out, keys.head());
        const size_t halfSteps = halfStepPresses(handset, keys);
        const KeyPiece& change = changes[halfSteps][octaveKeyPresses(handset, keys)];
        out = frame::writePiece(out, change.bytes);
        for (int more = 0; more < keys.moreRepeats; ++more)
          out = frame::writePiece(out, keys.key());
        // The tail repeats the key text for long notes: often longer than the short move.
        lines.at = frame::writePiece(out, keys.tail(), frame::kPieceMoveSize);
        position += keys.presses + change.presses;
        if (position > noteLimit)
          return frame::noteLimitExceeded(noteLimit, n);
        return std::nullopt;
      });
  text.endLines(lines);
  return refusal;
}

}  // namespace cellular::cellkeys_e
