#include "keyfit/phone_check.h"

#include <gtest/gtest.h>

#include "frame/profile.h"
#include "frame/shift_jis.h"
#include "frame/text.h"

namespace keyfit {
namespace {

// A phone file written here in UTF-8, stored as Shift_JIS.
PhoneFile phoneFile(std::string_view utf8) {
  return phoneFileOf(frame::encodeShiftJis(frame::decodeUtf8(utf8)));
}

PhoneReport check(std::string_view converter, std::string_view utf8) {
  return checkPhoneFile(*findHandset(converter), U"/keyfit-test/phone.ini", phoneFile(utf8));
}

std::u32string suggestionFor(const PhoneReport& report, int line) {
  for (const LineFinding& finding : report.lines)
    if (finding.line == line)
      return finding.suggestion;
  return U"(no finding)";
}

// Of equally close names, the one the file lacks and the converter reads, then the one that is
// the same without blanks and signs.
TEST(PhoneCheck, SuggestsTheKeyTheLineWasMeantToGive) {
  struct Case {
    const char* converter;
    const char* profile;
    std::u32string suggestion;  // for line 2
  } cases[] = {
      {"cellkeys_a", "[音符]\nc4_4=[1]\nc4s4=[2]\n", U"c44"},
      {"cellkeys_a", "[音符]\nc4_4=[1]\n", U"c44"},
      {"cellkeys_a", "[音符]\nc4_4=[1]\nc44=[2]\n", U"c4s4"},
      {"cellkeys_a", "[音符]\nc4s44=[1]\n", U"c4s4"},
      {"cellkeys_a", "[音符最大数]\nnotemx=8\n", U"notemax"},
      // phskeys_c refuses dotted sixteenths whatever the file holds: never the one meant.
      {"phskeys_c", "[音符]\nc416g=[1]\n", U"c416"},
      {"cellkeys_a", "[音符]\nc4sharp4=[1]\n", U""},
      {"cellkeys_a", "; no key yet\n[音符数]\n", U"音符"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.converter) + " " + c.profile);
    EXPECT_EQ(suggestionFor(check(c.converter, c.profile), 2), c.suggestion);
  }
}

TEST(PhoneCheck, NameDistanceStopsAboveItsBound) {
  EXPECT_EQ(nameDistance(U"C4S4", U"c4s4"), 0u);
  EXPECT_EQ(nameDistance(U"kitten", U"sitting"), 3u);
  EXPECT_EQ(nameDistance(U"kitten", U"sitting", 2), 3u);
  EXPECT_EQ(nameDistance(std::u32string(100000, U'x'), U"notemax", 2), 3u);
  EXPECT_EQ(nameDistance(U"", U"abc", 1), 2u);
}

TEST(PhoneCheck, TellsUtf8WithoutAMark) {
  const std::pair<std::string, bool> cases[] = {
      {"[\xE9\x9F\xB3\xE7\xAC\xA6]\r\nc44=[1]\r\n", true},
      {"\xEF\xBB\xBF[\xE9\x9F\xB3\xE7\xAC\xA6]\r\n", false},     // with its mark
      {"[s]\r\nk=v\r\n", false},                                 // ASCII alone
      {frame::encodeShiftJis(U"[音符]\r\nc44=[1]\r\n"), false},  // Shift_JIS
      {"[\xE9\x9F]\r\n", false},                                 // cut short
      {"[\xC0\xAF]\r\n", false},                                 // overlong
      {"[\xED\xA0\x80]\r\n", false},                             // a surrogate
      {"[\xF0\x9F\x98\x80]\r\n", true},
  };
  for (const auto& [bytes, utf8] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(looksLikeUtf8WithoutMark(bytes), utf8);
  }
}

// A file fails by its keys only where it has a gap in the pitches it covers in one length.
TEST(PhoneCheck, FailsOnKeysMissingInsideItsOwnRange) {
  struct Case {
    const char* profile;
    bool wouldFail;
  } cases[] = {
      {"[音符]\nc44=[1]\nc4s4=[1]\nd44=[2]\nc48=[1]\nkyufu1=[0]\n[音符最大数]\nnotemax=9\n", false},
      {"[音符]\nc44=[1]\nd44=[2]\n[音符最大数]\nnotemax=9\n", true},
      {"[音符]\nc44=[1]\nc4s4=non\nd44=[2]\n[音符最大数]\nnotemax=9\n", false},
      {"[音符]\nc44=[1]\n", true},  // no "notemax": every run fails
      {"[音符最大数]\nnotemax=9\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    EXPECT_EQ(check("cellkeys_a", c.profile).wouldFail(), c.wouldFail);
  }
  // A converter that types "non" for a missing key fails on none.
  EXPECT_FALSE(check("phskeys_c", "[音符]\nc44=[1]\nd44=[2]\n").wouldFail());
}

TEST(PhoneCheck, SaysWhenAFileIsNoPhoneFile) {
  EXPECT_EQ(check("cellkeys_a", "").notPhoneFile, U"it has no section that a converter reads");
  EXPECT_EQ(check("cellkeys_a", "[音符最大数]\nnotemax=9\n").notPhoneFile, U"");
  PhoneFile binary = phoneFileOf(std::string("[\xE9\x9F\xB3]\x00\x01\x02\x03\xFF\r\n", 11));
  EXPECT_EQ(checkPhoneFile(*findHandset("cellkeys_a"), U"x", binary).notPhoneFile,
            U"it has no section that a converter reads, and 55% of its characters are not text");
}

}  // namespace
}  // namespace keyfit
