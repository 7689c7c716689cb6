#include "phs/phskeys_c/convert.h"

#include <algorithm>
#include <array>
#include <string>

#include "frame/failure.h"
#include "frame/number.h"
#include "frame/shift_jis.h"
#include "frame/text.h"
#include "phs/converters.h"
#include "phs/tempo_steps.h"

namespace phs::phskeys_c {

namespace {

constexpr int kBufferLength = kPhsKeyTable.bufferLength;
constexpr int kStartSetting = 8;
constexpr std::u32string_view kRepeatMarker = U"[#→] ";

// Indexed directly by (current setting, new length value); only the rows and columns 1, 2,
// 4, 8 and 16 are ever reached.
using LengthPressTable = std::array<std::array<int16_t, 17>, 17>;

constexpr LengthPressTable makeLengthPressTable() {
  constexpr int kValues[5] = {1, 2, 4, 8, 16};
  constexpr int16_t kPresses[5][5] = {
      {0, 6, 5, 4, 2},  // from 1
      {1, 0, 6, 5, 3},  // from 2
      {2, 1, 0, 6, 4},  // from 4
      {3, 2, 1, 0, 4},  // from 8: four presses to 16, not five
      {5, 4, 3, 2, 0},  // from 16
  };
  LengthPressTable table{};
  for (int from = 0; from < 5; ++from) {
    for (int to = 0; to < 5; ++to)
      table[kValues[from]][kValues[to]] = kPresses[from][to];
  }
  return table;
}

constexpr LengthPressTable kLengthPressTable = makeLengthPressTable();

constexpr int kMostLengthPresses = [] {
  int most = 0;
  for (const auto& row : kLengthPressTable) {
    for (int16_t presses : row)
      most = std::max<int>(most, presses);
  }
  return most;
}();

// The keys after the note's presses are plain ASCII, the same in Shift_JIS.
constexpr std::string_view kLengthPress = " [0]";
constexpr std::string_view kLongDots = " [9] [0] [0] [0] [0] [0] [0]";
constexpr std::string_view kEighthDots = " [9] [0] [0] [0] [0] [0]";

std::u32string tempoLine(const frame::StepInput& input) {
  const int16_t tempo = frame::int16OrFail(input.job.tempo);
  const TempoSteps steps = readTempoSteps(input.profile, kKeys, kBufferLength);
  const int step = selectTempoStep(steps, tempo);
  return U"tempo = " + stepValueText(steps.values[step]) + std::u32string(frame::kCrLf);
}

// The keys that dot a note after its presses, by the indexes below.
constexpr std::string_view kDots[] = {"", kLongDots, kEighthDots};
constexpr int kUndotted = 0;
constexpr int kLongDotted = 1;
constexpr int kEighthDotted = 2;

// What a length index asks of the handset: its length value (-1 where the handset has none)
// and the keys that dot it, in kDots.
struct NoteLength {
  int value;
  int dots;
};

// Length indexes 0 to 7: "1", "2", "2f", "4", "4f", "8", "8f", "16".
constexpr NoteLength kNoteLengths[] = {{1, kUndotted},     {2, kUndotted},   {2, kLongDotted},
                                       {4, kUndotted},     {4, kLongDotted}, {8, kUndotted},
                                       {8, kEighthDotted}, {16, kUndotted}};

NoteLength noteLength(int lengthIndex) {
  constexpr int kCount = static_cast<int>(std::size(kNoteLengths));
  return lengthIndex >= 0 && lengthIndex < kCount ? kNoteLengths[lengthIndex]
                                                  : NoteLength{-1, kUndotted};
}

// What ends a line, by the presses that set the length and the dots: " [0]" for each press,
// the dots, CR LF.
using LineEnds = std::array<std::array<frame::LinePiece, std::size(kDots)>, kMostLengthPresses + 1>;

LineEnds makeLineEnds(frame::LinePieces& pieces) {
  LineEnds ends;
  for (int presses = 0; presses <= kMostLengthPresses; ++presses) {
    for (size_t dots = 0; dots < std::size(kDots); ++dots) {
      std::string end;
      for (int press = 0; press < presses; ++press)
        end += kLengthPress;
      end.append(kDots[dots]).append("\r\n");
      ends[presses][dots] = pieces.add({end});
    }
  }
  return ends;
}

// What the notes of one cell need: the first characters of the key text, which decide the
// repeat marker, what follows the label without the marker and with it, and the length the
// cell's notes ask of the handset, so that the note loop need not split the note code.
struct NoteCell {
  frame::ShortText head;
  std::array<frame::LinePiece, 2> bodies;  // without the marker, with it
  NoteLength length;
};

// Presses of " [0]" that move the setting from `current` to `wanted`.
int16_t lengthPresses(int current, int wanted) {
  const int size = static_cast<int>(kLengthPressTable.size());
  if (current < 0 || current >= size || wanted < 0 || wanted >= size)
    frame::fail(frame::FailureKind::kSubscriptOutOfRange);
  return kLengthPressTable[current][wanted];
}

}  // namespace

std::optional<frame::ConversionFailure> convert(const frame::StepInput& input,
                                                frame::ResultText& text, frame::RunState& state) {
  frame::LinePieces pieces;
  const std::string repeatMarker = frame::encodeShiftJis(kRepeatMarker);
  const auto noteCell = [&](const frame::KeyCell& cell, int lengthIndex) {
    const std::string keyBytes = frame::encodeShiftJis(cell.keyText);
    return NoteCell{frame::firstThree(cell.keyText),
                    {pieces.add({"=", keyBytes}), pieces.add({"=", repeatMarker, keyBytes})},
                    noteLength(lengthIndex)};
  };
  frame::CellMemo<NoteCell> noteCells;
  const LineEnds lineEnds = makeLineEnds(pieces);
  int setting = kStartSetting;
  frame::ShortText previousHead = frame::firstThree(U"");  // none yet: the empty text's
  size_t labelColumn = 0;                                  // of the note number
  frame::LineRoom lines;
  frame::forEachNote(input.job, state, [&](int64_t, frame::NoteParts note) {
    // A note outside the table fails here rather than at its length, as out of range either way.
    const NoteCell& cell = frame::cellMemo(
        noteCells, input.table, note,
        [&](const frame::KeyCell& made) { return noteCell(made, note.lengthIndex); });
    const NoteLength length = cell.length;
    // The length the handset is set to already takes no presses.
    const int16_t presses = lengthPresses(setting, length.value);
    // A dotted note leaves the handset set one length shorter.
    setting = length.value << (length.dots != kUndotted);
    const frame::LinePiece& body = cell.bodies[cell.head == previousHead];
    previousHead = cell.head;
    const frame::LinePiece& end = lineEnds[presses][length.dots];
    char* out = lines.start(text, 3 + body.size() + end.size());
    labelColumn = frame::nextLabelColumn(labelColumn, 1);
    out = frame::writePiece(frame::writeColumnLabel(out, labelColumn, 3), body);
    // Up to a dozen presses of the length key: these pieces are often long.
    lines.at = frame::writePiece(out, end, frame::kPieceMoveSize);
    return std::optional<frame::ConversionFailure>();
  });
  text.endLines(lines);
  // The tempo line fails, if at all, with the note number past the last note.
  text.append(tempoLine(input));
  return std::nullopt;
}

}  // namespace phs::phskeys_c
