#include "frame/shift_jis.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "frame/text.h"

namespace frame {
namespace {

std::string hex(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    const auto value = static_cast<unsigned char>(byte);
    text += kDigits[value >> 4];
    text += kDigits[value & 0xF];
  }
  return text;
}

std::string codeBytes(uint16_t code) {
  if (code < 0x100)
    return std::string(1, static_cast<char>(code));
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

std::string codePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

bool isNecSelectedIbmRow(uint16_t code) { return code >> 8 == 0xED || code >> 8 == 0xEE; }

// What decoding every single byte and pair shows, independent of the encoder.
struct Decoding {
  std::map<char32_t, uint16_t> codeOf;  // the lowest code of each character outside ED-EE
  std::set<uint16_t> recoded;           // the other codes, which encoding never gives
};

const Decoding& decoding() {
  static const Decoding found = [] {
    Decoding d;
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
      const std::u32string text = decodeShiftJis(codeBytes(static_cast<uint16_t>(code)));
      if (text.size() != 1 || isStrayByte(text[0]))
        continue;
      if (isNecSelectedIbmRow(code) || d.codeOf.count(text[0]) != 0)
        d.recoded.insert(static_cast<uint16_t>(code));
      else
        d.codeOf[text[0]] = static_cast<uint16_t>(code);
    }
    return d;
  }();
  return found;
}

// Decoding then encoding gives the input back, except for a pair whose character Windows
// writes with another code: the NEC-selected IBM extensions (rows ED and EE), the NEC row 13
// duplicates of JIS characters (row 87) and the IBM duplicates of NEC row 13 (row FA).
TEST(ShiftJisTest, EverySingleByteAndPairRoundTrips) {
  const Decoding& d = decoding();
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    const std::string bytes = codeBytes(static_cast<uint16_t>(code));
    SCOPED_TRACE(hex(bytes));
    const std::u32string text = decodeShiftJis(bytes);
    const std::string again = encodeShiftJis(text);
    if (d.recoded.count(static_cast<uint16_t>(code)) != 0) {
      ASSERT_NE(hex(again), hex(bytes));
      ASSERT_EQ(decodeShiftJis(again), text);
    } else {
      ASSERT_EQ(hex(again), hex(bytes));
    }
  }
  std::map<int, int> recodedPerLead;
  for (const uint16_t code : d.recoded)
    ++recodedPerLead[code >> 8];
  EXPECT_EQ(recodedPerLead, (std::map<int, int>{{0x87, 9}, {0xED, 188}, {0xEE, 186}, {0xFA, 15}}));
}

// Random bytes put lead bytes before every kind of neighbour. A string holding a pair that
// Windows writes with another code is left out: re-coding it may pair a lone lead byte anew.
TEST(ShiftJisTest, RandomBytesRoundTrip) {
  const Decoding& d = decoding();
  std::mt19937 random(932);
  std::uniform_int_distribution<int> byteValue(0, 255);
  std::uniform_int_distribution<int> length(0, 40);
  int tested = 0;
  for (int run = 0; run < 20000; ++run) {
    std::string bytes;
    for (int i = length(random); i > 0; --i)
      bytes += static_cast<char>(byteValue(random));
    bool holdsRecoded = false;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
      const auto code = static_cast<uint16_t>(static_cast<unsigned char>(bytes[i]) << 8 |
                                              static_cast<unsigned char>(bytes[i + 1]));
      holdsRecoded = holdsRecoded || d.recoded.count(code) != 0;
    }
    if (holdsRecoded)
      continue;
    SCOPED_TRACE(hex(bytes));
    ASSERT_EQ(hex(encodeShiftJis(decodeShiftJis(bytes))), hex(bytes));
    ++tested;
  }
  EXPECT_GT(tested, 15000);
}

TEST(ShiftJisTest, DecodesAsWindows) {
  const struct {
    std::string bytes;
    std::u32string text;
  } cases[] = {
      {"", U""},
      {"\x5C\x7E", U"\u005C\u007E"},
      {"\x81\x5F", U"\uFF3C"},
      {"\x81\x60", U"\uFF5E"},
      {"\x81\x61", U"\u2225"},
      {"\x81\x7C", U"\uFF0D"},
      {"\x82\xA0", U"あ"},
      {"\xA6", U"\uFF66"},
      {"\xDF", U"\uFF9F"},
      {"\x80\xA0\xFD\xFE\xFF", U"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"},
      {"\xF0\x40", U"\uE000"},
      {"\xF9\xFC", U"\uE757"},
      {"\xFA\x40", U"\u2170"},
      {"\xEE\xEF", U"\u2170"},
      {"\x87\x54", U"\u2160"},
      {"\xFC\x4B", U"\u9ED1"},
      {"a\x82\xA0\xB1\x93\xFA", U"aあ\uFF71日"},
      // A lead byte whose pair does not decode stands alone; the next byte starts afresh.
      {"\x82\r\n", U"\xDC82\r\n"},
      {"\x82", U"\xDC82"},
      {"\x81\xAD", U"\xDC81\uFF6D"},
      {"\x81\x7F", U"\xDC81\x7F"},
      {"\x85\x82\xA0", U"\xDC85あ"},
      {"\xFC\x4C", U"\xDCFC\x4C"},
      {"\x82\xA0\x82", U"あ\xDC82"},
  };
  for (const auto& [bytes, text] : cases) {
    SCOPED_TRACE(hex(bytes));
    EXPECT_EQ(decodeShiftJis(bytes), text);
  }
  // The byte after the end of the view would complete the pair.
  EXPECT_EQ(decodeShiftJis(std::string_view("\x82\xA0", 1)), U"\xDC82");
}

TEST(ShiftJisTest, EncodesAsWindows) {
  const struct {
    char32_t c;
    std::string bytes;
  } cases[] = {
      {U'\0', std::string(1, '\0')},
      {U'\\', "\x5C"},
      {U'\u0080', "\x80"},
      {U'\uF8F0', "\xA0"},
      {U'\uF8F3', "\xFF"},
      {U'\uFF66', "\xA6"},
      {U'あ', "\x82\xA0"},
      {U'\uE000', "\xF0\x40"},
      {U'\u2170', "\xFA\x40"},
      {U'\u2160', "\x87\x54"},
      {U'\u2235', "\x81\xE6"},
      {U'\uFFE2', "\x81\xCA"},
      {U'\u2252', "\x81\xE0"},
      {U'\xDC80', "\x80"},
      {U'\xDCFF', "\xFF"},
      {U'\u2016', "?"},
      {U'\u2212', "?"},
      {U'\u301C', "?"},
      {U'\u00E9', "?"},
      {U'\xDC7F', "?"},
      {U'\xFFFF', "?"},
      {U'\U0001F600', "?"},
      {char32_t{0x110000}, "?"},
  };
  for (const auto& [c, bytes] : cases) {
    SCOPED_TRACE(codePoint(c));
    EXPECT_EQ(hex(encodeShiftJis(std::u32string(1, c))), hex(bytes));
  }
}

// Each character that decoding yields goes back to its lowest code outside rows ED and EE;
// a reserved code point to its byte; every other code point becomes "?".
TEST(ShiftJisTest, EncodesEveryCodePointAsDecodingImplies) {
  const Decoding& d = decoding();
  for (char32_t c = 0; c <= 0x10FFFF; c = c < 0x1FFFF ? c + 1 : c + 0x10000) {
    std::string expected = "?";
    if (isStrayByte(c))
      expected = std::string(1, static_cast<char>(c - kStrayByteBase));
    else if (auto found = d.codeOf.find(c); found != d.codeOf.end())
      expected = codeBytes(found->second);
    SCOPED_TRACE(codePoint(c));
    std::string out = "x";
    ASSERT_EQ(appendShiftJis(out, c), static_cast<int>(expected.size()));
    ASSERT_EQ(hex(out), hex("x" + expected));
  }
}

// A whole text, ASCII or not, into a buffer used again, gives what its characters give one
// by one.
TEST(ShiftJisTest, EncodesTextsAsTheirCharacters) {
  const std::u32string texts[] = {
      U"",         U"[1) [#) [*) [*) [*) [0)", std::u32string(U"a\0b\r c\x7F", 7),
      U"\u97F3",   U"ab\u97F3cd \u30be",       U"x\xDC81y\xDCFF",
      U"\x80\x7F", U"\U0001F600 '\"",          std::u32string(40, U'z') + U"\u97F3",
  };
  std::string bytes = "left over from before";
  for (const std::u32string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(encodeUtf8(text)));
    std::string expected;
    for (const char32_t c : text)
      appendShiftJis(expected, c);
    encodeShiftJis(text, bytes);
    EXPECT_EQ(hex(bytes), hex(expected));
    EXPECT_EQ(hex(encodeShiftJis(text)), hex(expected));
  }
}

}  // namespace
}  // namespace frame
