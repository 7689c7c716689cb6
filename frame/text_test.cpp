#include "frame/text.h"

#include <gtest/gtest.h>

namespace frame {
namespace {

TEST(LineLabel, KeepsOnlyTheLastCharacters) {
  struct Case {
    int64_t number;
    int width;
    std::u32string_view label;
  } cases[] = {
      {1, 2, U" 1"},    {42, 2, U"42"},    {100, 2, U"00"},   {123, 2, U"23"}, {7, 3, U"  7"},
      {999, 3, U"999"}, {1000, 3, U"000"}, {1005, 3, U"005"}, {-3, 3, U" -3"}, {-3, 2, U"-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(lineLabel(c.number, c.width), c.label);
  }
}

TEST(DecimalText, WritesSignAndNoLeadingZeros) {
  EXPECT_EQ(decimalText(0), U"0");
  EXPECT_EQ(decimalText(-32768), U"-32768");
  EXPECT_EQ(decimalText(INT64_MIN), U"-9223372036854775808");
}

TEST(CountOccurrences, CountsEachOccurrenceOnce) {
  EXPECT_EQ(countOccurrences(U"[#1] [#2]", U"[#"), 2);
  EXPECT_EQ(countOccurrences(U"[[##", U"[#"), 1);
  EXPECT_EQ(countOccurrences(U"]]]", U"]"), 3);
  EXPECT_EQ(countOccurrences(U"", U"]"), 0);
}

TEST(Utf, DecodesByteOrderMarkedFilesAndReplacesBrokenBytes) {
  EXPECT_EQ(decodeUtf8("\xE9\x9F\xB3 \xF0\x9F\x8E\xB5"), U"音 🎵");
  EXPECT_EQ(decodeUtf8("a\xC0\x80"
                       "b\xE9"),
            U"a\uFFFD\uFFFDb\uFFFD");
  EXPECT_EQ(decodeUtf16Le(std::string("\xF3\x97\x3D\x00\x3C\xD8\xB5\xDF\x00", 9)), U"音=🎵\uFFFD");
  EXPECT_EQ(encodeUtf8(U"音=🎵"), "\xE9\x9F\xB3=\xF0\x9F\x8E\xB5");
}

}  // namespace
}  // namespace frame
