/*
 * Tests the profile reader on texts parsed by parseProfile from Shift_JIS, UTF-8 with a byte-order
 * mark, or UTF-16 bytes. Values are read back through profileText and findProfileValue. Each test
 * pins one rule: how names are matched, how blanks, quotes and line breaks shape a value, and how
 * the buffer length cuts it. Later tests cover values set by hand, a missing file, and the shared
 * readers readNoteLimit and readMoveKeyText.
 */
#include "frame/profile.h"

#include <gtest/gtest.h>

#include "frame/failure.h"
#include "frame/shift_jis.h"
#include "frame/text.h"

namespace frame {
namespace {

// Profile texts in these tests are written in UTF-8 and stored as Shift_JIS, as on disk.
Profile parse(std::string_view utf8) { return parseProfile(encodeShiftJis(decodeUtf8(utf8))); }

// The default "non" marks a key that was not found; the buffer holds 64 bytes unless a test gives
// another length.
std::u32string valueOf(const Profile& profile, std::u32string_view section, std::u32string_view key,
                       int bufferLength = 64) {
  return profileText(profile, section, key, U"non", bufferLength);
}

TEST(Profile, ReadsValuesAsTheSystemServiceDoes) {
  // A key before any section is never found. Names match in any case, and blanks around names and
  // values are trimmed. One pair of matching quotes is stripped, while unmatched quotes are kept.
  // The first of two equal keys wins, and only the first "=" splits a line. A line starting with
  // ";" is still a key. A second "[音符]" header is not searched, and "[open" without "]" leaves
  // "other" open. The ideographic space is not trimmed.
  Profile profile = parse(
      "before=ignored\r\n"
      "[音符]\r\n"
      "C4S16=[5]\r\n"
      "  c416f  =  [1]  \r\n"
      "quoted=\"[2] [3]\"\r\n"
      "single='x'\r\n"
      "unmatched=\"x'\r\n"
      "lonequote=\"\r\n"
      "inner=a\"b\"\r\n"
      "empty=\r\n"
      "twice=first\r\n"
      "twice=second\r\n"
      "; comment=not one\r\n"
      "no equals sign\r\n"
      "eq=a=b\r\n"
      "\t\x0b tabbed\t=\tv\t\r\n"
      "ideographic=\xE3\x80\x80x\xE3\x80\x80\r\n"
      "[ other ] trailing\r\n"
      "k=1\r\n"
      "[open\r\n"
      "open=still in other\r\n"
      "[音符]\r\n"
      "late=never seen\r\n");
  struct Case {
    std::u32string_view section, key, value;
  } cases[] = {
      {U"音符", U"before", U"non"},
      {U"音符", U"c4s16", U"[5]"},
      {U"音符", U"C416F", U"[1]"},
      {U"音符", U"quoted", U"[2] [3]"},
      {U"音符", U"single", U"x"},
      {U"音符", U"unmatched", U"\"x'"},
      {U"音符", U"lonequote", U"\""},
      {U"音符", U"inner", U"a\"b\""},
      {U"音符", U"empty", U""},
      {U"音符", U"twice", U"first"},
      {U"音符", U"; comment", U"not one"},
      {U"音符", U"eq", U"a=b"},
      {U"音符", U"tabbed", U"v"},
      {U"音符", U"ideographic", U"\u3000x\u3000"},
      {U"other", U"k", U"1"},
      {U"OTHER", U"K", U"1"},
      {U"音符", U"late", U"non"},
      {U"other", U"open", U"still in other"},
      {U"missing", U"k", U"non"},
  };
  for (const Case& c : cases) {
    // Names the key in any failure, so a failing case can be told apart.
    SCOPED_TRACE(encodeUtf8(c.key));
    EXPECT_EQ(valueOf(profile, c.section, c.key), c.value);
  }
}

TEST(Profile, DefaultLosesItsTrailingBlanks) {
  Profile profile = parse("[s]\r\nk= v \r\n");
  // Only the default's trailing blanks go: " non  " reads " non", and a default of blanks alone
  // reads empty.
  EXPECT_EQ(profileText(profile, U"s", U"missing", U" non  ", 64), U" non");
  EXPECT_EQ(profileText(profile, U"s", U"missing", U"   ", 64), U"");
  EXPECT_EQ(profileText(profile, U"s", U"k", U"non  ", 64), U"v");
}

TEST(Profile, AcceptsEveryLineBreakAndNoFinalOne) {
  // A lone "\r", a lone "\n" and "\r\n" each end a line, and the last line needs no break.
  Profile profile = parse("[s]\ra=1\nb=2\r\nc=3");
  EXPECT_EQ(valueOf(profile, U"s", U"a"), U"1");
  EXPECT_EQ(valueOf(profile, U"s", U"b"), U"2");
  EXPECT_EQ(valueOf(profile, U"s", U"c"), U"3");
}

TEST(Profile, NulEndsAValue) {
  constexpr char kBytes[] = "[s]\r\na=x\0y\r\n";
  // The length is given so that the bytes after the embedded NUL reach the parser.
  Profile profile = parseProfile(std::string(kBytes, sizeof kBytes - 1));
  EXPECT_EQ(valueOf(profile, U"s", U"a"), U"x");
}

TEST(Profile, SectionNamesAreMatchedCharacterAware) {
  // 0x835D (ゾ) ends with the byte of "]": the section name must still be found whole.
  Profile profile = parseProfile("[\x83\x5D]\r\nk=v\r\n");
  EXPECT_EQ(valueOf(profile, U"ゾ", U"k"), U"v");
}

TEST(Profile, CutsLongValuesToTheBufferLessOneByte) {
  std::string seventy(70, 'x');
  Profile profile =
      parse("[s]\r\nlong=" + seventy + "\r\nkana=" + std::string(62, 'x') + "音符\r\n");
  // A 64-byte buffer keeps 63 bytes, as the last one is held for the terminator, so 70 "x" become
  // 63.
  EXPECT_EQ(valueOf(profile, U"s", U"long", 64), std::u32string(63, U'x'));
  EXPECT_EQ(valueOf(profile, U"s", U"long", 1024), std::u32string(70, U'x'));
  // The double-byte character at bytes 63 and 64 is dropped; a blank takes its first byte.
  EXPECT_EQ(valueOf(profile, U"s", U"kana", 64), std::u32string(62, U'x') + U" ");
  EXPECT_EQ(valueOf(profile, U"s", U"kana", 65), std::u32string(62, U'x') + U"音");
  // With 65 bytes kept, 音 fits whole and 符 is cut after its first byte, which again reads as a
  // blank.
  EXPECT_EQ(valueOf(profile, U"s", U"kana", 66), std::u32string(62, U'x') + U"音 ");
}

TEST(Profile, ReadsByteOrderMarkedFiles) {
  // The UTF-8 mark makes the rest read as UTF-8 rather than Shift_JIS.
  Profile utf8 = parseProfile("\xEF\xBB\xBF[\xE9\x9F\xB3\xE7\xAC\xA6]\r\nk=\xE9\x9F\xB3\r\n");
  EXPECT_EQ(valueOf(utf8, U"音符", U"k"), U"音");
  // A UTF-16 file, little-endian after its mark, whose value has no line break after it.
  constexpr char kUtf16[] = "\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0\xF3\x97";
  std::string utf16(kUtf16, sizeof kUtf16 - 1);
  EXPECT_EQ(valueOf(parseProfile(utf16), U"s", U"k"), U"音");
}

TEST(Profile, UndecodableBytesSurviveAndKeepTheirLineBreak) {
  // The lead byte 0x81 has no trail byte before "\r". It is kept as a stray byte that encodes back
  // to itself, and the "\r" still ends the line.
  Profile profile = parseProfile("[s]\r\na=x\x81\r\nb=2\r\n");
  EXPECT_EQ(encodeShiftJis(valueOf(profile, U"s", U"a")), "x\x81");
  EXPECT_EQ(valueOf(profile, U"s", U"b"), U"2");
}

TEST(Profile, LinesOfPlainBytesReadAsDecodedLines) {
  // Lines of bytes below 0x80 are read without decoding; each must give what the decoded line
  // gives. Every line sits once in a Shift_JIS file and once in a UTF-8 one.
  const std::string_view lines[] = {
      "Key=value",
      " first =later",
      "  MiXeD  =  ' quoted ' ",
      "k=\"\"",
      "k='",
      "k=a\0b",
      std::string_view("nul\0=x", 7),
      "\x1a\tk\x0b=\x0cv\x1a",
      "=no key",
      "[not a section=x",
      "k=[1] [#]",
      "k=x\x81y",
      "\x83\x5D=v",
      "k\x81=v",
      "blank",
      "",
  };
  for (const std::string_view line : lines) {
    SCOPED_TRACE(std::string(line));
    for (const std::string_view mark : {"", "\xEF\xBB\xBF"}) {
      // "first=earlier" comes before the line, so " first =later" must lose to it as a duplicate.
      const std::string file =
          std::string(mark) + "[s]\rfirst=earlier\r" + std::string(line) + "\r";
      std::u32string decoded = mark.empty() ? decodeShiftJis(line) : decodeUtf8(line);
      const ProfileLine expected = classifyProfileLine(decoded);
      const Profile profile = parseProfile(file);
      std::optional<std::u32string_view> value;
      // A key line's own value is expected, except for the name "first", which the earlier line
      // already set.
      if (expected.kind == ProfileLine::kKey)
        value = expected.name == U"first" ? U"earlier" : expected.value;
      EXPECT_EQ(findProfileValue(profile, U"s", expected.name), value);
    }
  }
}

TEST(Profile, FindsEveryNameOfALargeFile) {
  std::string text;
  for (int section = 0; section < 40; ++section) {
    text += "[Part" + std::to_string(section) + "]\r\n";
    for (int key = 0; key < 50; ++key)
      text += "Key" + std::to_string(key) + "=" + std::to_string(section * 100 + key) + "\r\n";
  }
  const Profile profile = parseProfile(text);
  // 40 sections of 50 keys make 2000 entries.
  EXPECT_EQ(profile.entries.size(), 2000u);
  for (int section = 0; section < 40; ++section) {
    for (int key = 0; key < 50; ++key) {
      const std::u32string name = decodeUtf8("KEY" + std::to_string(key));
      EXPECT_EQ(valueOf(profile, decodeUtf8("part" + std::to_string(section)), name),
                decodeUtf8(std::to_string(section * 100 + key)));
    }
  }
  // Only Part0 to Part39 were written, so part40 is missing.
  EXPECT_EQ(valueOf(profile, U"part40", U"key0"), U"non");
}

TEST(Profile, ValuesSetByHandReplaceAndMatchAnyCase) {
  Profile profile = parse("[S]\r\nKey=1\r\n");
  // The existing key is replaced whatever its case, and a section that does not yet exist is
  // added.
  setProfileValue(profile, U"s", U"KEY", U"2");
  setProfileValue(profile, U"New", U"k", U"3");
  addProfileSection(profile, U"EMPTY");
  EXPECT_EQ(findProfileValue(profile, U"S", U"key"), U"2");
  EXPECT_EQ(findProfileValue(profile, U"new", U"K"), U"3");
  EXPECT_TRUE(findProfileSection(profile, U"empty"));
  // Equality holds against the same names in lower case, but a different value breaks it, as the
  // next line shows.
  EXPECT_TRUE(profile == parse("[s]\r\nkey=2\r\n[new]\r\nk=3\r\n[empty]\r\n"));
  EXPECT_FALSE(profile == parse("[s]\r\nkey=1\r\n[new]\r\nk=3\r\n[empty]\r\n"));
}

TEST(Profile, AMissingFileReadsAsEveryDefault) {
  const Profile profile = readProfile(U"/no/such/folder/phone.ini");
  EXPECT_TRUE(profile.sections.empty() && profile.entries.empty());
  // A missing file gives the move key's default, but the note limit has none and throws.
  EXPECT_EQ(readMoveKeyText(profile, 64), U"non");
  EXPECT_THROW(readNoteLimit(profile, 64), RuntimeFailure);
}

TEST(Profile, SharedKeysReadThroughTheBuffer) {
  const Profile profile = parse("[音符最大数]\r\nNOTEMAX= 13.5 \r\n[音符]\r\nmove_btn=\"[*]\"\r\n");
  // " 13.5 " is trimmed and rounded to 14.
  EXPECT_EQ(readNoteLimit(profile, 64), 14);
  EXPECT_EQ(readMoveKeyText(profile, 64), U"[*]");
  // A 3-byte buffer keeps 2 characters.
  EXPECT_EQ(readMoveKeyText(profile, 3), U"[*");
}

}  // namespace
}  // namespace frame
