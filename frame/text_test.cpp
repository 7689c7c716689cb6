/*
 * Unit tests for the text helpers: line labels cut to a width, the packed key of a text's first
 * three characters, decimal text, occurrence counting, and the UTF-8, UTF-16LE, lossless UTF-8 and
 * UTF-16 codecs. Table-driven cases run under SCOPED_TRACE so that a failure names its input. Two
 * randomized tests with fixed seeds check that any byte or code-unit sequence comes back unchanged
 * after decoding and encoding. One test crosses into the Shift_JIS decoder to show that a stray
 * byte keeps the same reserved code point through both codecs.
 */
#include "frame/text.h"

#include <gtest/gtest.h>

#include <random>

#include "frame/shift_jis.h"

namespace frame {
namespace {

// The label is three blanks and the digits, cut from the left. For 1005 and width 3, "   1005"
// keeps "005". For -3 and width 3, "   -3" keeps " -3".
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
    // Starting from "=" checks that the label is appended to what the text already holds rather
    // than replacing it.
    std::u32string label = U"=";
    appendLineLabel(label, c.number, c.width);
    EXPECT_EQ(label, U"=" + std::u32string(c.label));
  }
}

// Every pair is compared both ways, and each text is at most three characters long, so equal keys
// must mean equal texts. "ab" and "ab\0" differ only in the third place: the first holds the
// no-character value there, the second holds 0.
TEST(FirstThree, AreEqualExactlyWhenTheBeginningsAre) {
  using namespace std::string_view_literals;
  // A character 0 must not pass for a missing one, nor a blank for nothing.
  const std::u32string_view texts[] = {U""sv,    U"a"sv,   U"ab"sv, U"ab\0"sv,
                                       U"ab "sv, U"abc"sv, U"\0"sv, U"音符"sv};
  for (std::u32string_view a : texts) {
    for (std::u32string_view b : texts)
      EXPECT_EQ(firstThree(a) == firstThree(b), a == b) << encodeUtf8(a) << "|" << encodeUtf8(b);
  }
  // Only the first three characters are packed, so texts that differ from the fourth character on
  // share a key.
  EXPECT_EQ(firstThree(U"abcd"), firstThree(U"abcx"));
}

TEST(DecimalText, WritesSignAndNoLeadingZeros) {
  EXPECT_EQ(decimalText(0), U"0");
  EXPECT_EQ(decimalText(-32768), U"-32768");
  // INT64_MIN has no positive counterpart in int64_t, so this checks that its digits still come
  // out right.
  EXPECT_EQ(decimalText(INT64_MIN), U"-9223372036854775808");
}

TEST(CountOccurrences, CountsEachOccurrenceOnce) {
  EXPECT_EQ(countOccurrences(U"[#1] [#2]", U"[#"), 2);
  // The only "[#" starts at the second character; the brackets around it do not form a second
  // occurrence.
  EXPECT_EQ(countOccurrences(U"[[##", U"[#"), 1);
  // A one-character pattern is counted at each place it occurs: three brackets give 3.
  EXPECT_EQ(countOccurrences(U"]]]", U"]"), 3);
  EXPECT_EQ(countOccurrences(U"", U"]"), 0);
}

TEST(Utf, DecodesByteOrderMarkedFilesAndReplacesBrokenBytes) {
  EXPECT_EQ(decodeUtf8("\xE9\x9F\xB3 \xF0\x9F\x8E\xB5"), U"音 🎵");
  // The overlong pair C0 80 gives one U+FFFD for each byte, and the final E9, cut short, gives a
  // third.
  EXPECT_EQ(decodeUtf8("a\xC0\x80"
                       "b\xE9"),
            U"a\uFFFD\uFFFDb\uFFFD");
  // The nine bytes decode as four UTF-16LE units, one of them a surrogate pair, with an odd byte
  // left over; that last byte gives U+FFFD.
  EXPECT_EQ(decodeUtf16Le(std::string("\xF3\x97\x3D\x00\x3C\xD8\xB5\xDF\x00", 9)), U"音=🎵\uFFFD");
  EXPECT_EQ(encodeUtf8(U"音=🎵"), "\xE9\x9F\xB3=\xF0\x9F\x8E\xB5");
}

TEST(Utf8Lossless, KeepsBytesThatAreNotUtf8AsReservedCodePoints) {
  struct Case {
    std::string_view bytes;
    std::u32string_view text;
  } cases[] = {
      {"/home/u/\xE7\x9D\x80\xE4\xBF\xA1/a.ini", U"/home/u/着信/a.ini"},
      {"\xF0\x9F\x8E\xB5", U"🎵"},
      {"caf\xE9.ini", U"caf\xDCE9.ini"},  // Latin-1
      {"\x93\x64\x98\x62",
       U"\xDC93"
       U"d\xDC98"
       U"b"},                                             // Shift_JIS of 電話
      {"\xC0\x80", U"\xDCC0\xDC80"},                      // overlong NUL
      {"\xED\xA0\x80", U"\xDCED\xDCA0\xDC80"},            // an encoded surrogate
      {"\xE9\x9F", U"\xDCE9\xDC9F"},                      // cut short
      {"\xF4\x90\x80\x80", U"\xDCF4\xDC90\xDC80\xDC80"},  // past U+10FFFF
  };
  // Each case is checked both ways: the bytes decode to the text, and the text encodes back to the
  // same bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(decodeUtf8Lossless(c.bytes), c.text);
    EXPECT_EQ(encodeUtf8Lossless(c.text), c.bytes);
  }
  // Profile files keep their replacement character; code points that no decoding yields
  // encode as U+FFFD.
  EXPECT_EQ(decodeUtf8("caf\xE9"), U"caf\uFFFD");
  // A lossless decode never yields U+D800, and never yields U+DC7F, because 0x7F is valid UTF-8 on
  // its own. So both encode as U+FFFD, EF BF BD each.
  EXPECT_EQ(encodeUtf8Lossless(U"\xD800\xDC7F"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8Lossless, AnyBytesComeBackUnchanged) {
  // Pieces that make valid, broken and cut sequences more likely than plain random bytes.
  const std::string pieces[] = {"a",        "/",        "\xE9\x9F\xB3", "\xF0\x9F\x8E\xB5",
                                "\xC3\xA9", "\xE9",     "\x80",         "\xBF",
                                "\xED\xA0", "\xF4\x90", "\xC0",         "\xFF"};
  std::mt19937 random(20240601);
  // The range includes std::size(pieces), so k equal to the count (1 chance in 13) appends a
  // random byte instead of a piece.
  std::uniform_int_distribution<int> piece(0, std::size(pieces));
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    // Lengths cycle from 0 to 11 pieces, so the empty input is tested as well.
    int length = round % 12;
    for (int i = 0; i < length; ++i) {
      int k = piece(random);
      bytes += k < static_cast<int>(std::size(pieces))
                   ? pieces[k]
                   : std::string(1, static_cast<char>(random()));
    }
    // ASSERT stops the test at the first input that does not come back, and prints it.
    ASSERT_EQ(encodeUtf8Lossless(decodeUtf8Lossless(bytes)), bytes)
        << testing::PrintToString(bytes);
  }
}

TEST(Utf8Lossless, CarriesAShiftJisNameToUtf8AndAStrayByteUnchanged) {
  // A job's path is Shift_JIS; its system name is UTF-8. A byte that neither codec decodes
  // names the same byte on both sides.
  std::u32string path = decodeShiftJis("/u/\x92\x85\x90\x4D/\x93\x64\x98\x62\x85.ini");
  // The trailing 0x85 is a byte the Shift_JIS decoder leaves as U+DC85. The lossless UTF-8 encoder
  // then writes it back as that same single byte.
  EXPECT_EQ(path, U"/u/着信/電話\xDC85.ini");
  EXPECT_EQ(encodeUtf8Lossless(path),
            "/u/\xE7\x9D\x80\xE4\xBF\xA1/\xE9\x9B\xBB\xE8\xA9\xB1\x85.ini");
}

TEST(Utf16, WideTextComesBackUnchanged) {
  EXPECT_EQ(encodeUtf16(U"音🎵"), u"音\xD83C\xDFB5");
  EXPECT_EQ(decodeUtf16(u"音\xD83C\xDFB5"), U"音🎵");
  std::mt19937 random(7);
  // The range spans the surrogate block D800-DFFF with a few units on either side, so lone high,
  // lone low, reversed and proper pairs all occur.
  std::uniform_int_distribution<int> unit(0xD7F0, 0xE00F);  // around the surrogates
  for (int round = 0; round < 20000; ++round) {
    std::u16string units;
    // Each round builds 0 to 5 units, so texts that end in the middle of a pair are covered.
    for (int i = 0; i < round % 6; ++i)
      units += static_cast<char16_t>(unit(random));
    ASSERT_EQ(encodeUtf16(decodeUtf16(units)), units);
  }
}

}  // namespace
}  // namespace frame
