#include "melodykeys/transpose.h"

#include <gtest/gtest.h>

#include <set>

#include "keyfit/transpose.h"

namespace melodykeys {
namespace {

melody::Melody melodyOf(std::vector<int> midiNumbers) {
  melody::Melody melody;
  for (int midi : midiNumbers)
    melody.notes.push_back({midi, 96, {}});
  return melody;
}

// Fits when every note lands on one of `playable` (MIDI numbers); rests always fit.
auto onlyPitches(const melody::Melody& melody, std::set<int> playable) {
  return [&melody, playable](int semitones) {
    for (const melody::MelodyNote& note : melody.notes)
      if (note.midi != melody::kRest && !playable.contains(note.midi + semitones))
        return false;
    return true;
  };
}

// Within c3..c6s the choice is keyfit's: the same predicate on the note codes gives the same
// transposition.
TEST(AutoTransposition, InRangeIsKeyfitsChoice) {
  struct Case {
    const char* what;
    std::vector<int> melody;
    std::set<int> playable;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"nothing refused", {60, 62}, {60, 62}, 0},
      {"only an octave down fits", {72, 74}, {60, 62}, -12},
      {"a smaller move beats the octave", {72}, {75, 60}, 3},
      {"a tie with equal octaves goes up", {62}, {60, 64}, 2},
      {"a tie goes to the move that keeps octaves", {61}, {63, 59}, 2},
      {"a tie may go down", {71}, {74, 68}, -3},
      {"a move off c3..c6s does not count", {84, 85}, {86, 87, 72, 73}, -12},
      {"rests stay", {melody::kRest, 60}, {59}, -1},
      {"nothing fits", {72}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const melody::Melody melody = melodyOf(c.melody);
    EXPECT_EQ(smallestFit(melody, onlyPitches(melody, c.playable)), c.expected);
    std::vector<int16_t> codes = melody::toNoteCodes(melody).job.codes;
    auto playableCodes = [&](const std::vector<int16_t>& moved) {
      for (int16_t code : moved)
        if (code >= 18 && !c.playable.contains(melody::midiOfCode(code)))
          return false;
      return true;
    };
    // keyfit answers 0 when nothing is refused, and searches the sizes from 1 otherwise.
    std::optional<int> keyfitChoice =
        playableCodes(codes) ? 0 : keyfit::smallestFit(codes, playableCodes);
    EXPECT_EQ(keyfitChoice, c.expected);
  }
}

TEST(AutoTransposition, OutOfRangeTakesTheSmallestMoveIntoRangeThatFits) {
  struct Case {
    const char* what;
    std::vector<int> melody;
    std::set<int> playable;
    std::optional<int> expected;
  };
  const Case cases[] = {
      // d6 and e6 (86, 88) come into range 3 down at the least.
      {"the nearest move into range", {86, 88}, {83, 85}, -3},
      {"a larger move when the nearest refuses", {86, 88}, {62, 64, 74, 76}, -12},
      {"the smallest of both directions", {47, 50}, {48, 51, 37, 40}, 1},
      {"none into range fits", {86, 88}, {98, 100}, std::nullopt},
      {"nothing spans more than c3..c6s", {47, 86}, {48, 87}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const melody::Melody melody = melodyOf(c.melody);
    EXPECT_EQ(smallestFit(melody, onlyPitches(melody, c.playable)), c.expected);
  }
}

TEST(AutoTransposition, CountsOctaveChangesByTheNoteNames) {
  // b3 up a semitone is c4; c4 down is b3; c4s up is d4.
  const melody::Melody melody = melodyOf({59, 60, 61, melody::kRest});
  EXPECT_EQ(octaveChanges(melody, 1), 1);
  EXPECT_EQ(octaveChanges(melody, -1), 1);
  EXPECT_EQ(octaveChanges(melody, 12), 3);
}

}  // namespace
}  // namespace melodykeys
