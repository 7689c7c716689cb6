#include "frame/result_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "frame/shift_jis.h"
#include "frame/text.h"
#include "tests/thrown_kind.h"

namespace frame {
namespace {

// A long text of one- and two-byte characters and stray bytes, in pieces of varied sizes.
std::u32string mixedText(size_t length) {
  std::u32string alphabet = U"ab音ｱ\r\n?[1] ";
  alphabet[6] = strayByte(0x81);
  std::u32string text;
  for (size_t i = 0; text.size() < length; ++i)
    text.append(std::u32string_view(alphabet).substr(i % alphabet.size(), 1 + i % 3));
  return text;
}

TEST(ResultText, EncodesWhateverThePiecesAsTheWholeText) {
  const std::u32string whole = mixedText(50000);
  ResultText text;
  for (size_t at = 0; at < whole.size(); at += 7)
    text.append(std::u32string_view(whole).substr(at, 7));
  EXPECT_EQ(text.finish(), encodeShiftJis(whole));
}

TEST(ResultText, HandsBlocksToItsSinkAndKeepsNothing) {
  const std::u32string whole = mixedText(100000);
  std::string received;
  size_t blocks = 0;
  ResultText text(
      [&](std::string_view block) {
        received += block;
        ++blocks;
      },
      16384);
  for (size_t at = 0; at < whole.size(); at += 100)
    text.append(std::u32string_view(whole).substr(at, 100));
  EXPECT_EQ(text.finish(), "");
  EXPECT_EQ(received, encodeShiftJis(whole));
  EXPECT_GT(blocks, 5u);
}

TEST(ResultText, WritesLabelsAsTheTextLabelDoes) {
  const int64_t numbers[] = {0, 7, 42, 99, 100, 999, 1000, 1234, 32767, -5, INT64_MAX, INT64_MIN};
  for (int64_t number : numbers) {
    for (int width = 0; width <= 4; ++width) {
      std::u32string label;
      appendLineLabel(label, number, width);
      ResultText text;
      text.append(U"x");
      text.appendLabel(number, width);
      text.appendEncoded("=");
      text.appendLabeled(number, width, "= [1]");
      EXPECT_EQ(text.finish(), "x" + encodeShiftJis(label) + "=" + encodeShiftJis(label) + "= [1]")
          << number << " " << width;
    }
  }
}

// A label column kept as its number grows, by one or by steps of any size, labels the number
// as writeLabel does.
TEST(ResultText, KeepsLabelColumnsAsNumbersGrow) {
  for (const int64_t step : {1, 7, 999, 1000, 1001, 2999}) {
    int64_t number = step == 1 ? 0 : 3;
    size_t column = labelColumn(number);
    for (int i = 0; i < 3000; ++i) {
      number += step;
      column = nextLabelColumn(column, static_cast<size_t>(step));
      char kept[4];
      char written[4];
      writeColumnLabel(kept, column, 3);
      writeLabel(written, number, 3);
      ASSERT_EQ(std::string_view(kept, 3), std::string_view(written, 3)) << number;
    }
  }
}

// Pieces of every size around the moves, the empty one first and one longer than a block,
// written back whole by either move, alone and after a label.
TEST(LinePieces, AreWrittenBackWholeWhateverTheirSize) {
  LinePieces pieces;
  std::vector<std::pair<LinePiece, std::string>> made;
  for (size_t size : {0, 1, 31, 32, 33, 63, 64, 65, 200, 20000, 3}) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i)
      bytes += static_cast<char>('a' + (size + i) % 26);
    made.emplace_back(pieces.add({std::string_view(bytes).substr(0, size / 2),
                                  std::string_view(bytes).substr(size / 2)}),
                      bytes);
  }
  for (size_t move : {kShortPieceMove, kPieceMoveSize}) {
    ResultText text;
    LineRoom lines;
    std::string expected;
    for (const auto& [piece, bytes] : made) {
      lines.at = writePiece(lines.start(text, piece.size()), piece, move);
      lines.at = writePiece(writeLabel(lines.start(text, 4 + piece.size()), 5, 2), piece, move);
      expected += bytes + " 5" + bytes;
    }
    text.endLines(lines);
    EXPECT_EQ(text.finish(), expected) << move;
  }
}

// Lines written in a LineRoom reach the sink in order, across many refills of small blocks,
// with text appended before and after; a line longer than a block gets room of its own.
TEST(LineRoom, HandsEveryLineOnInOrder) {
  std::string received;
  size_t largestShortLinesBlock = 0;
  ResultText text(
      [&](std::string_view block) {
        received += block;
        if (block.find('x') == std::string_view::npos)
          largestShortLinesBlock = std::max(largestShortLinesBlock, block.size());
      },
      256);
  LinePieces pieces;
  const LinePiece shortPiece = pieces.add({"= [1]\r\n"});
  const LinePiece longPiece = pieces.add({std::string(1000, 'x'), "\r\n"});
  std::string expected = "head\r\n";
  text.appendEncoded("head\r\n");
  LineRoom lines;
  for (int n = 1; n <= 700; ++n) {
    const LinePiece& piece = n % 97 == 0 ? longPiece : shortPiece;
    char* line = lines.start(text, 4 + piece.size());
    lines.at = writePiece(writeLabel(line, n, 3), piece, kPieceMoveSize);
    std::u32string label;
    appendLineLabel(label, n, 3);
    expected += encodeShiftJis(label) + std::string(piece.view());
  }
  text.endLines(lines);
  text.appendEncoded("tail");
  expected += "tail";
  received += text.finish();
  EXPECT_EQ(received, expected);
  // Lines that fill the room go on as they are, rather than in a block grown to take more.
  EXPECT_LE(largestShortLinesBlock, 256 + 4 + shortPiece.size());
}

// After dropAll nothing more reaches the sink, however long the text grows, and a finish
// fails rather than hand on a text with lines missing.
TEST(ResultText, DropsAllOnceTheRunCannotSucceed) {
  for (const bool withSink : {true, false}) {
    size_t handedOn = 0;
    ResultText text =
        withSink ? ResultText([&](std::string_view) { ++handedOn; }, 256) : ResultText();
    text.appendEncoded("before\r\n");
    text.dropAll();
    LineRoom lines;
    for (int n = 1; n <= 5000; ++n) {
      lines.at = writeBytes(lines.start(text, 9), "= [1]\r\n");
      text.endLines(lines);
      lines = {};
    }
    EXPECT_EQ(handedOn, 0u);
    EXPECT_EQ(thrownKind([&] { text.finish(); }), FailureKind::kInternalError);
  }
}

}  // namespace
}  // namespace frame
