#include "keyfit/transpose.h"

#include <gtest/gtest.h>

#include <set>

namespace keyfit {
namespace {

constexpr int16_t code(int pitch, int length) { return static_cast<int16_t>(pitch * 18 + length); }

TEST(Transpose, MovesNotesAndLeavesRestsAndCodesWithoutACell) {
  // A semitone up is one pitch index less.
  std::vector<int16_t> melody = {code(26, 3), code(0, 5), -1, 720, code(2, 12)};
  EXPECT_EQ(transposed(melody, 1),
            (std::vector<int16_t>{code(25, 3), code(0, 5), -1, 720, code(1, 12)}));
  EXPECT_EQ(transposed(melody, -12),
            (std::vector<int16_t>{code(38, 3), code(0, 5), -1, 720, code(14, 12)}));
  EXPECT_EQ(transposed(melody, 2), std::nullopt);    // c6 would go above c6s
  EXPECT_EQ(transposed(melody, -13), std::nullopt);  // c4 would go below c3
}

TEST(Transpose, CountsNotesThatChangeOctave) {
  // c4 up a semitone is c4s (same octave); b3 up is c4; c4 down is b3.
  std::vector<int16_t> melody = {code(26, 3), code(27, 3)};
  EXPECT_EQ(octaveChanges(melody, 1), 1);
  EXPECT_EQ(octaveChanges(melody, -1), 1);
  EXPECT_EQ(octaveChanges(melody, 12), 2);
}

// Fits when every note's pitch is one of `playable`.
auto onlyPitches(std::set<int> playable) {
  return [playable](const std::vector<int16_t>& codes) {
    for (int16_t c : codes)
      if (!playable.contains(c / 18))
        return false;
    return true;
  };
}

TEST(Transpose, TakesTheSmallestSizeThenKeepsOctavesThenGoesUp) {
  struct Case {
    const char* what;
    std::vector<int16_t> melody;
    std::set<int> playable;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"only an octave down fits", {code(14, 3), code(12, 3)}, {26, 24}, -12},
      {"a smaller move beats the octave", {code(14, 3)}, {11, 26}, 3},
      // d4 and e4: up 2 gives e4 f4s, down 2 gives c4 d4; no note changes octave either way.
      {"a tie with equal octaves goes up", {code(24, 3), code(22, 3)}, {26, 24, 22, 20}, 2},
      // c4s: up 2 gives d4s (same octave); down 2 gives b3 (another octave).
      {"a tie goes to the move that keeps octaves", {code(25, 3)}, {23, 27}, 2},
      // b4: up 3 gives d5 (another octave), down 3 gives g4s.
      {"a tie may go down", {code(15, 3)}, {12, 18}, -3},
      {"nothing fits", {code(14, 3)}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(smallestFit(c.melody, onlyPitches(c.playable)), c.expected);
  }
}

}  // namespace
}  // namespace keyfit
