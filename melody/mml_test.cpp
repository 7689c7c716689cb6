/*
 * Checks the MML reader and writer. Each accepted construct must give the expected tempo and list
 * of pitch and tick pairs with no errors. A tied note must keep the place of its first note. Each
 * bad command must give a "file:line:column" message. The writer's output for octave moves, the
 * default length and line breaks is compared as exact text.
 */
#include <gtest/gtest.h>

#include "melody/melody.h"
#include "melody/test_support.h"

namespace melody {
namespace {

// notes pairs a MIDI number with ticks; a quarter is 96.
struct ReadCase {
  std::string_view text;
  int tempo;
  std::vector<NoteLength> notes;
};

TEST(Mml, ReadsTheSubset) {
  // "e8&e16&e32" sums to 48 + 24 + 12 = 84, "c12" is a triplet eighth of 32, and "r1." is 576.
  const ReadCase cases[] = {
      {"a", 120, {{69, 96}}},
      {"t90 o5 l8 c d4 e.", 90, {{72, 48}, {74, 96}, {76, 72}}},
      {"o4 c < c > > c o2 c", 120, {{60, 96}, {48, 96}, {72, 96}, {36, 96}}},
      {"c+ c# d- c- b+ e+ f-",
       120,
       {{61, 96}, {61, 96}, {61, 96}, {59, 96}, {72, 96}, {65, 96}, {64, 96}}},
      {"l16. c c8 l2 c c.", 120, {{60, 36}, {60, 48}, {60, 192}, {60, 288}}},
      {"r p8 r1.", 120, {{kRest, 96}, {kRest, 48}, {kRest, 576}}},
      {"c1&c2 e8&e16&e32 r4&r8 c64 c12",
       120,
       {{60, 576}, {64, 84}, {kRest, 144}, {60, 6}, {60, 32}}},
      {"v12 q6 @3 mn ml ms c v c", 120, {{60, 96}, {60, 96}}},
      {"T150 O3 L8 C D+ R", 150, {{48, 48}, {51, 48}, {kRest, 48}}},
      {" t 100\r\n o 4\tc 8 . &\n c 16 ", 100, {{60, 96}}},
      {"MML@t100 l8 c d,o2 c c c,o6 e;", 100, {{60, 48}, {62, 48}}},
      {"\xEF\xBB\xBF"
       "mml@c",
       120,
       {{60, 96}}},
      {"", 120, {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.text);
    ReadResult result = parseMml(c.text);
    EXPECT_EQ(errorLines("t.mml", result.errors), std::vector<std::string>{});
    EXPECT_EQ(result.melody.tempo, c.tempo);
    EXPECT_EQ(notesOf(result.melody), c.notes);
  }
}

TEST(Mml, ATiedNoteStandsWhereItsFirstNoteIs) {
  ReadResult result = parseMml("t120\r\n  c4 &\r\n c4 d");
  ASSERT_EQ(result.melody.notes.size(), 2u);
  EXPECT_EQ(result.melody.notes[0].place.line, 2);
  EXPECT_EQ(result.melody.notes[0].place.column, 3);
  EXPECT_EQ(result.melody.notes[1].place.line, 3);
  EXPECT_EQ(result.melody.notes[1].place.column, 5);
}

// "c5" reports column 8, the number, since readLength takes its place after the blanks. Bytes
// outside printable ASCII are named in hex.
TEST(Mml, ListsEveryErrorWithItsPlace) {
  struct Case {
    std::string_view text;
    std::vector<std::string> errors;
  } cases[] = {
      {"c d\n e f  c5 g",
       {"song.mml:2:8: expected a length after \"c\": 1, 2, 4, 8, 16, 32 or 64 (triplets 3, 6, "
        "12, 24, 48), found \"5\""}},
      {"t o l k",
       {"song.mml:1:1: expected a tempo 1 to 999999 after \"t\"",
        "song.mml:1:3: expected an octave 0 to 9 after \"o\"",
        "song.mml:1:5: expected a length after \"l\": 1, 2, 4, 8, 16, 32 or 64 "
        "(triplets 3, 6, 12, 24, 48)",
        "song.mml:1:7: unexpected \"k\""}},
      {"t0 t1000000 o10 l5 l0.",
       {"song.mml:1:1: expected a tempo 1 to 999999 after \"t\"",
        "song.mml:1:4: expected a tempo 1 to 999999 after \"t\"",
        "song.mml:1:13: expected an octave 0 to 9 after \"o\"",
        "song.mml:1:18: expected a length after \"l\": 1, 2, 4, 8, 16, "
        "32 or 64 (triplets 3, 6, 12, 24, 48)",
        "song.mml:1:21: expected a length after \"l\": 1, 2, 4, 8, 16, "
        "32 or 64 (triplets 3, 6, 12, 24, 48)"}},
      {"c4&d4 e&r f& g&",
       {"song.mml:1:4: \"&\" ties notes of one pitch, not c4 and d4",
        "song.mml:1:9: \"&\" ties notes of one pitch, not e4 and rest",
        "song.mml:1:14: \"&\" ties notes of one pitch, not f4 and g4",
        "song.mml:1:16: expected a note after \"&\", found the end"}},
      {"o0 < o9 > mx & ;",
       {"song.mml:1:4: \"<\" goes below octave 0", "song.mml:1:9: \">\" goes above octave 9",
        "song.mml:1:11: expected \"mn\", \"ml\" or \"ms\"", "song.mml:1:12: unexpected \"x\"",
        "song.mml:1:14: unexpected \"&\"", "song.mml:1:16: unexpected \";\""}},
      {"c\x82\xA0", {"song.mml:1:2: unexpected byte 0x82", "song.mml:1:3: unexpected byte 0xA0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(errorLines("song.mml", parseMml(c.text).errors), c.errors);
  }
}

// Length index 5 occurs four times, so it becomes "l8" and is left out; index 6 writes "8.", 0
// writes "1", 9 writes "32" and 2 writes "2.". From octave 4 to 6 "o6" is written and back to 4
// "o4" is written.
TEST(Mml, WritesOctaveMovesAndTheCommonLength) {
  MelodyJob job{96,
                {code(72, 5), code(73, 6), code(kRest, 5), code(60, 0), code(85, 9), code(61, 2),
                 code(59, 5), code(59, 5)}};
  EXPECT_EQ(formatMml(job), "t96 l8 o5\r\ncc+8.r<c1o6c+32o4c+2.<bb\r\n");
  // Seventeen notes give sixteen on the first line and one on the second.
  MelodyJob repeated{120, std::vector<int16_t>(17, code(60, 3))};
  EXPECT_EQ(formatMml(repeated), "t120 l4 o4\r\n" + std::string(16, 'c') + "\r\nc\r\n");
  // An empty job writes only the header, with a quarter default and octave 4.
  EXPECT_EQ(formatMml({120, {}}), "t120 l4 o4\r\n");
}

}  // namespace
}  // namespace melody
