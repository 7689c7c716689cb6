/*
 * Checks that splitProfileLines agrees with frame::parseProfile: for each sample file, an index
 * rebuilt from only the lines marked as counting must equal the profile the reader parses. A
 * second test pins down how repeated keys, repeated sections and lines that are neither section
 * nor key are marked, and which encoding is reported. Test text is written in UTF-8 and stored as
 * Shift_JIS.
 */
#include "keyfit/profile_lines.h"

#include <gtest/gtest.h>

#include "frame/profile.h"
#include "frame/shift_jis.h"
#include "frame/text.h"

namespace keyfit {
namespace {

std::string shiftJis(std::string_view utf8) {
  return frame::encodeShiftJis(frame::decodeUtf8(utf8));
}

// The index the reader builds from the lines that count.
frame::Profile indexOf(const ProfileLines& lines) {
  frame::Profile index;
  std::u32string section;
  for (const ProfileLine& line : lines.lines) {
    // A counting section line opens the section in the index and also becomes the section later
    // keys go into; the assignment inside the call keeps the two in step.
    if (line.kind == LineKind::kSection && line.counts)
      frame::addProfileSection(index, section = line.name);
    if (line.kind == LineKind::kKey && line.counts)
      frame::setProfileValue(index, section, line.name, line.value);
  }
  return index;
}

TEST(ProfileLines, TakeTheLinesAsTheProfileReaderDoes) {
  const std::string files[] = {
      shiftJis("before=x\r\n[音符]\r\nC4S16=[5]\r\n  c416f  =  \"[1]\"  \r\nc4s16=again\r\n"),
      shiftJis("[a]\nk=1\n[A]\nk=2\nj=3\n[b]\rk='q'\r[ b ]x\r\n=empty name\r\n"),
      shiftJis("[]\r\nk=v\r\n[s\r\nk=w\r\n[[t]]\r\nk=\"\r\n"),
      std::string("[s]\r\na=x\x81\r\nb=c\0d\r\n", 19),
      "\xEF\xBB\xBF[\xE9\x9F\xB3]\r\nk=\xE9\x9F\xB3\r\n",
      std::string("\xFF\xFE[\0s\0]\0\n\0k\0=\0v\0", 16),
  };
  for (const std::string& bytes : files) {
    SCOPED_TRACE(bytes);
    // Whole profiles are compared, so a line marked as counting that the reader drops, or the
    // reverse, makes them differ.
    EXPECT_TRUE(indexOf(splitProfileLines(bytes)) == frame::parseProfile(bytes));
  }
}

TEST(ProfileLines, MarkRepeatsAndIgnoredLines) {
  ProfileLines lines = splitProfileLines(
      shiftJis("stray\r\n[音符]\r\nc41=[1]\r\nno equals\r\nC41=[2]\r\n[音符]\r\nc42=[3]\r\n"));
  ASSERT_EQ(lines.lines.size(), 7u);
  EXPECT_EQ(lines.lines[0].kind, LineKind::kOther);
  EXPECT_EQ(lines.lines[0].section, U"");
  EXPECT_TRUE(lines.lines[2].counts);
  EXPECT_EQ(lines.lines[3].kind, LineKind::kOther);
  // firstLine is one-based: "C41" repeats "c41" from the file's third line, so key names match
  // without regard to case.
  EXPECT_FALSE(lines.lines[4].counts);
  EXPECT_EQ(lines.lines[4].firstLine, 3);
  EXPECT_FALSE(lines.lines[5].counts);
  EXPECT_EQ(lines.lines[5].firstLine, 2);
  // A key of a repeated section is not taken, and repeats nothing.
  EXPECT_FALSE(lines.lines[6].counts);
  // Zero here means no earlier line: the key is dropped with its section, not as a repeat of a
  // key.
  EXPECT_EQ(lines.lines[6].firstLine, 0);
  EXPECT_EQ(lines.encoding, FileEncoding::kShiftJis);
}

}  // namespace
}  // namespace keyfit
