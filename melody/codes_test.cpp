/*
 * Checks the note codes against the phone files' pitch names, the refusal messages of toNoteCodes,
 * rounding with approximation, the splitting of rests, and the order in which transpositions are
 * suggested.
 */
#include <gtest/gtest.h>

#include "frame/key_table.h"
#include "frame/text.h"
#include "melody/melody.h"
#include "melody/test_support.h"

namespace melody {
namespace {

constexpr int kQuarterTicks = 96;

TEST(NoteCodes, PitchesFollowThePhoneFilesNoteNames) {
  for (int pitch = 1; pitch < frame::kPitchCount; ++pitch) {
    // Pitch index p is MIDI 86 - p: p = 26 is c4 (60), p = 38 is c3 (48).
    int midi = 86 - pitch;
    SCOPED_TRACE(midi);
    EXPECT_EQ(frame::encodeUtf8(frame::pitchName(pitch)), pitchName(midi));
    EXPECT_EQ(noteCode(midi, 3), pitch * 18 + 3);
    EXPECT_EQ(midiOfCode(pitch * 18 + 3), midi);
  }
  EXPECT_EQ(pitchName(60), "c4");
  EXPECT_EQ(pitchName(69), "a4");
  EXPECT_EQ(pitchName(0), "c-1");
  EXPECT_EQ(pitchName(-1), "rest");
  EXPECT_EQ(pitchName(-2), "a-2s");  // a transposed note may fall below MIDI 0
  EXPECT_EQ(noteCode(kRest, 9), 9);
  EXPECT_EQ(midiOfCode(9), kRest);
  // d6 would compute to pitch index 0, the rest: it is out of range instead.
  EXPECT_EQ(noteCode(86, 3), std::nullopt);
  EXPECT_EQ(noteCode(47, 3), std::nullopt);
  EXPECT_EQ(noteCode(60, 10), std::nullopt);
}

TEST(NoteCodes, OnlyCodesWithALengthIndexBelowTenAreNoteCodes) {
  EXPECT_TRUE(isNoteCode(0));
  EXPECT_TRUE(isNoteCode(9));
  EXPECT_FALSE(isNoteCode(10));
  // 17 belongs to pitch 0, but its length slot lies past the ten coded lengths.
  EXPECT_FALSE(isNoteCode(17));
  // 38 * 18 + 9 = 693 is c3 as a thirty-second, the last note code; 39 * 18 = 702 lies past every
  // pitch.
  EXPECT_TRUE(isNoteCode(38 * 18 + 9));
  EXPECT_FALSE(isNoteCode(39 * 18));
  EXPECT_FALSE(isNoteCode(-1));
}

TEST(NoteCodes, TheTenLengthsHaveTheirCodes) {
  Melody melody;
  for (int ticks : kLengthTicks)
    melody.notes.push_back({60, ticks, {}});
  CodeResult result = toNoteCodes(melody);
  EXPECT_TRUE(result.errors.empty());
  std::vector<int16_t> expected;
  // c4 is pitch index 26, so each length's code is 26 * 18 plus its index.
  for (int length = 0; length < kCodedLengthCount; ++length)
    expected.push_back(static_cast<int16_t>(26 * 18 + length));
  EXPECT_EQ(result.job.codes, expected);
}

TEST(NoteCodes, RefusesEveryLengthWithoutACodeAtItsNote) {
  Melody melody{120,
                {{60, 576, {1, 1}},  // dotted whole
                 {62, 96, {1, 5}},   // fine
                 {64, 6, {2, 3}},    // sixty-fourth
                 {65, 32, {2, 9}},   // triplet eighth
                 {67, 18, {3, 1}},   // dotted thirty-second
                 {69, 480, {3, 7}},  // a whole and a quarter, tied
                 {kRest, 6, {4, 2}}}};
  CodeResult result = toNoteCodes(melody);
  // The fine quarter adds no line, and the sixty-fourth rest is refused like the notes; every line
  // carries its note's place.
  EXPECT_EQ(errorLines("song.mml", result.errors),
            (std::vector<std::string>{
                "song.mml:1:1: c4: a dotted whole has no length code",
                "song.mml:2:3: e4: a sixty-fourth has no length code",
                "song.mml:2:9: f4: a triplet eighth has no length code",
                "song.mml:3:1: g4: a dotted thirty-second has no length code",
                "song.mml:3:7: a4: 5/4 of a whole note has no length code",
                "song.mml:4:2: rest: a sixty-fourth has no length code",
            }));
}

TEST(NoteCodes, ApproximationTakesTheNearestLengthAndTheShorterOnATie) {
  struct Case {
    int ticks;
    int lengthIndex;
  } cases[] = {
      {576, 0},  // dotted whole: the whole is nearest
      {6, 9},    // sixty-fourth: nothing is shorter than a thirty-second
      {18, 9},   // dotted thirty-second: a tie between 12 and 24
      {32, 8},   // triplet eighth: 36 is nearer than 24
      {60, 5},   // five thirty-seconds: a tie between 48 and 72
      {84, 6},   // seven: a tie between 72 and 96
      {120, 3},  // ten: a tie between 96 and 144
      {336, 2},  // twenty-eight: a tie between 288 and 384
      {340, 0},  // past the middle of 288 and 384
      {96, 3},   // a coded length stays
  };
  Melody melody;
  std::vector<int16_t> expected;
  for (const Case& c : cases) {
    melody.notes.push_back({60, c.ticks, {}});
    expected.push_back(static_cast<int16_t>(26 * 18 + c.lengthIndex));
  }
  // No transposition, approximation on.
  CodeResult result = toNoteCodes(melody, {0, true});
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(result.job.codes, expected);
  // Every case but the coded quarter is rounded: 9 of 10.
  EXPECT_EQ(result.approximated, 9);
}

TEST(NoteCodes, RestsOfWholeThirtySecondsSplitIntoCodedLengths) {
  struct Case {
    int ticks;
    std::vector<int16_t> codes;
    int approximated;
  } cases[] = {
      {576, {0, 1}, 0},  // dotted whole: a whole and a half rest
      {60, {5, 9}, 0},   // five thirty-seconds: an eighth and a thirty-second
      {1152, {0, 0, 0}, 0}, {288, {2}, 0},
      {6, {9}, 1},          // with approximation: a sixty-fourth becomes a thirty-second
      {30, {7}, 1},         // two and a half thirty-seconds: the tie goes to two
      {594, {0, 1, 9}, 1},  // a dotted whole and a dotted sixty-fourth
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    // The 594-tick rest rounds to (594 + 5) / 12 = 49 thirty-seconds, 588 ticks, split into 384,
    // 192 and 12.
    CodeResult result = toNoteCodes({120, {{kRest, c.ticks, {}}}}, {0, true});
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(result.job.codes, c.codes);
    EXPECT_EQ(result.approximated, c.approximated);
  }
}

TEST(NoteCodes, RefusesNotesOutOfRangeAfterTransposition) {
  Melody melody{90,
                {{85, kQuarterTicks, {1, 1}},
                 {48, kQuarterTicks, {1, 4}},
                 {kRest, kQuarterTicks, {1, 7}},
                 {86, kQuarterTicks, {1, 9}}}};
  CodeResult plain = toNoteCodes(melody);
  EXPECT_EQ(errorLines("a.rtttl", plain.errors),
            (std::vector<std::string>{"a.rtttl:1:9: d6 is above c6s, the highest note"}));
  EXPECT_EQ(plain.job.tempo, 90);
  // Down one, 48 falls to 47, below c3, while 85 and 86 come to 84 and 85 and fit.
  CodeResult down = toNoteCodes(melody, {-1, false});
  EXPECT_EQ(
      errorLines("a.rtttl", down.errors),
      (std::vector<std::string>{"a.rtttl:1:4: b2 (c3 moved -1) is below c3, the lowest note"}));
  // Up two, 85 and 86 reach 87 and 88, both above; 48 rises to 50 and fits.
  CodeResult up = toNoteCodes(melody, {2, false});
  EXPECT_EQ(
      errorLines("a.rtttl", up.errors),
      (std::vector<std::string>{"a.rtttl:1:1: d6s (c6s moved 2) is above c6s, the highest note",
                                "a.rtttl:1:9: e6 (d6 moved 2) is above c6s, the highest note"}));
}

TEST(Transposition, MovesNotesAndLeavesRests) {
  Melody melody{120, {{60, 96, {}}, {kRest, 48, {}}, {84, 24, {}}}};
  Melody moved = transposed(melody, -13);
  // 60 - 13 = 47 is below c3 and counts; 84 - 13 = 71 stays in.
  EXPECT_EQ(notesOf(moved), (std::vector<NoteLength>{{47, 96}, {kRest, 48}, {71, 24}}));
  EXPECT_EQ(outOfRangeNotes(moved), 1);
  EXPECT_EQ(outOfRangeNotes(melody), 0);
}

TEST(Transposition, SuggestsOctavesFirstThenTheSmallestMove) {
  auto of = [](std::vector<int> pitches) {
    Melody melody;
    for (int midi : pitches)
      melody.notes.push_back({midi, 96, {}});
    melody.notes.push_back({kRest, 96, {}});
    return melody;
  };
  struct Case {
    const char* what;
    Melody melody;
    std::optional<int> suggested;
  } cases[] = {
      {"everything fits", of({48, 85}), 0},
      {"an octave down", of({70, 97}), -12},
      {"two octaves up", of({30, 50}), 24},
      {"an octave rather than a smaller move", of({40, 60}), 12},
      {"no octave fits: the smallest move", of({45, 82}), 3},
      {"no octave fits, downwards", of({52, 89}), -4},
      {"wider than the range", of({47, 85}), std::nullopt},
      {"only rests", of({}), 0},
  };
  // 45..82 fits no octave (+12 gives 94, -12 gives 33), so +3 to 48..85 is the smallest move;
  // 52..89 needs -4; 47..85 spans 38 semitones, one more than c3..c6s.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(suggestedTransposition(c.melody), c.suggested);
    // Every listed transposition must really bring all notes into range.
    for (int semitones : rangeTranspositions(c.melody))
      EXPECT_EQ(outOfRangeNotes(transposed(c.melody, semitones)), 0);
  }
  // For 60..80 only -12 of the octaves fits; sizes 1 to 5 then fit both ways and 6 to 11 only
  // downward, since 80 + 6 passes 85.
  EXPECT_EQ(rangeTranspositions(of({60, 80})), (std::vector<int>{0, -12, 1, -1, 2, -2, 3, -3, 4, -4,
                                                                 5, -5, -6, -7, -8, -9, -10, -11}));
  EXPECT_EQ(rangeTranspositions(of({48, 85})), std::vector<int>{0});
}

}  // namespace
}  // namespace melody
