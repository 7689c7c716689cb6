#include "frame/result_text.h"

#include <gtest/gtest.h>

#include "frame/shift_jis.h"
#include "frame/text.h"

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

}  // namespace
}  // namespace frame
