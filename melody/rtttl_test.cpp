/*
 * Tests the RTTTL reader and writer. Each read case lists the tempo and the (MIDI number, ticks)
 * pairs a text must give with no errors. Each error case lists every message with its file, line
 * and column. The remaining tests check note places, the cap on errors, and that formatRtttl
 * writes only lengths and octaves that differ from its chosen defaults.
 */
#include <gtest/gtest.h>

#include "melody/melody.h"
#include "melody/test_support.h"

namespace melody {
namespace {

struct ReadCase {
  std::string_view text;
  int tempo;
  std::vector<NoteLength> notes;
};

TEST(Rtttl, ReadsNotesWithTheirDefaults) {
  // With no defaults, d=4, o=6 and b=63 apply, so "c" is 84 at 96 ticks. Letters in keys and notes
  // may be upper case, and blanks and line breaks may stand between any items.
  const ReadCase cases[] = {
      {"absent defaults::c", 63, {{84, 96}}},
      {"any order:b=90,o=5,d=8:c,4d", 90, {{72, 48}, {74, 96}}},
      {"other keys:l=15,s=1,d=16,v=7:c", 63, {{84, 24}}},
      {"dot before or after the octave:d=4,o=4:c.5,c5.,c.", 63, {{72, 144}, {72, 144}, {60, 144}}},
      {"sharps:d=4,o=4:a#,a_5,e#,b#,h,H5,c#6",
       63,
       {{70, 96}, {82, 96}, {65, 96}, {72, 96}, {71, 96}, {83, 96}, {85, 96}}},
      {"rests and lengths:o=4:p,1p,32c,2p.,64c,8c,12c",
       63,
       {{kRest, 96}, {kRest, 384}, {60, 12}, {kRest, 288}, {60, 6}, {60, 48}, {60, 32}}},
      {" Blanks : D = 8 , O = 5 :\r\n C ,\r\n\t4P. , \n", 63, {{72, 48}, {kRest, 144}}},
      {"\xEF\xBB\xBF"
       "byte-order mark::c",
       63,
       {{84, 96}}},
      {"no notes:d=4:", 63, {}},
      {"octave 0 and 9::c0,b9", 63, {{12, 96}, {131, 96}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.text);
    ReadResult result = parseRtttl(c.text);
    EXPECT_EQ(errorLines("t.rtttl", result.errors), std::vector<std::string>{});
    EXPECT_EQ(result.melody.tempo, c.tempo);
    EXPECT_EQ(notesOf(result.melody), c.notes);
  }
}

TEST(Rtttl, NotesKnowTheirLineAndColumn) {
  ReadResult result = parseRtttl("x::c,\r\n  8d,\n\n16p");
  ASSERT_EQ(result.melody.notes.size(), 3u);
  EXPECT_EQ(result.melody.notes[0].place.line, 1);
  EXPECT_EQ(result.melody.notes[0].place.column, 4);
  EXPECT_EQ(result.melody.notes[1].place.line, 2);
  EXPECT_EQ(result.melody.notes[1].place.column, 3);
  EXPECT_EQ(result.melody.notes[2].place.line, 4);
  EXPECT_EQ(result.melody.notes[2].place.column, 1);
}

TEST(Rtttl, ListsEveryErrorWithItsPlace) {
  // In "x::5c,x,c d,,4c.\n,c:" each bad note is skipped up to the next ',', so one text yields
  // five errors, in order.
  struct Case {
    std::string_view text;
    std::vector<std::string> errors;
  } cases[] = {
      {"no colon", {"t.rtttl:1:9: expected \":\" after the name"}},
      {"x:d=4", {"t.rtttl:1:6: expected \":\" after the defaults"}},
      {"x:d=5:c",
       {"t.rtttl:1:5: expected a duration 1, 2, 4, 8, 16, 32 or 64 (triplets 3, 6, 12, 24, 48) "
        "after \"d=\""}},
      {"x:o=10,b=0:c",
       {"t.rtttl:1:5: expected an octave 0 to 9 after \"o=\"",
        "t.rtttl:1:10: expected a tempo 1 to 999999 after \"b=\""}},
      {"x:z:c", {"t.rtttl:1:3: expected a default such as \"d=4\", found \":\""}},
      {"x:d=4,,o=5:c", {"t.rtttl:1:7: expected a default such as \"d=4\", found \",\""}},
      {"x:d=4 o=5:c", {"t.rtttl:1:7: expected \",\" or \":\" after a default, found \"o\""}},
      {"x::5c,x,c d,,4c.\n,c:",
       {"t.rtttl:1:4: \"5\" is not a duration: expected 1, 2, 4, 8, 16, 32 or 64 (triplets 3, "
        "6, 12, 24, 48)",
        "t.rtttl:1:7: expected a note (a to g, h, or p for a rest), found \"x\"",
        "t.rtttl:1:11: expected \",\" after a note, found \"d\"",
        "t.rtttl:1:13: expected a note (a to g, h, or p for a rest), found \",\"",
        "t.rtttl:2:3: expected \",\" after a note, found \":\""}},
      {"x::c\x81", {"t.rtttl:1:5: expected \",\" after a note, found byte 0x81"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(errorLines("t.rtttl", parseRtttl(c.text).errors), c.errors);
  }
}

TEST(Rtttl, StopsAfterAHundredErrors) {
  // 500 bad notes would make 500 errors. The scanner stops at 100 and adds one closing message,
  // which makes 101.
  std::string text = "x::";
  for (int i = 0; i < 500; ++i)
    text += "x,";
  std::vector<MelodyError> errors = parseRtttl(text).errors;
  ASSERT_EQ(errors.size(), 101u);
  EXPECT_EQ(errors.back().message, "too many errors: reading stops here");
}

TEST(Rtttl, WritesDefaultsOnlyWhereTheyDiffer) {
  // Length indices 5 and 6 both write 8, making 8 the most common number (three of six notes).
  // Three of the five pitched notes are in octave 5.
  MelodyJob job{125,
                {code(72, 5), code(73, 6), code(kRest, 5), code(60, 0), code(85, 9), code(72, 2)}};
  EXPECT_EQ(formatRtttl(job, "my:tune"), "mytune:d=8,o=5,b=125:c,c#.,p,1c4,32c#6,2c.\r\n");
  // An empty job falls back to d=4 and o=5, and to the name melody.
  EXPECT_EQ(formatRtttl({63, {}}), "melody:d=4,o=5,b=63:\r\n");
}

}  // namespace
}  // namespace melody
