/*
 * Reads melody fixture files from the MELODY_FIXTURES folder and checks that reading and coding
 * them gives the expected tempo and codes. jobOf runs detectFormat, parseMelody and toNoteCodes in
 * turn. It fails the test on an error at either stage, yet still returns the job so the
 * comparisons run too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "melody/melody.h"
#include "melody/test_support.h"

// The files of melody/tests (the .mid files come from make_midi.py).
namespace melody {
namespace {

std::string readFixture(const std::string& name) {
  // A missing file reads as an empty string, which jobOf reports.
  std::ifstream in(std::filesystem::path(MELODY_FIXTURES) / name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

MelodyJob jobOf(const std::string& name) {
  std::string bytes = readFixture(name);
  EXPECT_FALSE(bytes.empty()) << name;
  // The format comes from the fixture's name and content, as it would for a user's file.
  ReadResult read = parseMelody(detectFormat(name, bytes), bytes);
  EXPECT_EQ(errorLines(name, read.errors), std::vector<std::string>{});
  CodeResult codes = toNoteCodes(read.melody);
  EXPECT_EQ(errorLines(name, codes.errors), std::vector<std::string>{});
  return codes.job;
}

struct Expected {
  int tempo;
  std::vector<std::pair<int, int>> notes;  // MIDI number, length index
};

std::vector<int16_t> codesOf(const Expected& expected) {
  std::vector<int16_t> codes;
  for (auto [midi, length] : expected.notes)
    codes.push_back(code(midi, length));
  return codes;
}

TEST(Fixtures, OneMelodyInThreeFormatsGivesOneJob) {
  const Expected ode = {100,
                        {{64, 3},
                         {64, 3},
                         {65, 3},
                         {67, 3},
                         {67, 5},
                         {65, 6},
                         {64, 7},
                         {62, 1},
                         {kRest, 3},
                         {60, 4},
                         {73, 9},
                         {85, 8},
                         {48, 2},
                         {70, 0},
                         {kRest, 0},
                         {kRest, 1},
                         {59, 5},
                         {55, 7}}};
  // The same song in RTTTL, MML and MIDI must give identical codes, so a reader that drifts from
  // the others shows here.
  for (const char* name : {"ode.rtttl", "ode.mml", "ode.mid"}) {
    SCOPED_TRACE(name);
    MelodyJob job = jobOf(name);
    EXPECT_EQ(job.tempo, ode.tempo);
    EXPECT_EQ(job.codes, codesOf(ode));
  }
}

TEST(Fixtures, EachFileGivesItsJob) {
  struct Case {
    const char* name;
    Expected expected;
  } cases[] = {
      {"dots.rtttl",  // the dot before and after the octave
       {120, {{72, 6}, {72, 6}, {76, 4}, {64, 4}, {64, 4}, {kRest, 8}, {70, 6}, {71, 6}}}},
      {"octaves.mml",  // octave moves and default lengths in an MML@ wrapper
       {90,
        {{72, 5},
         {74, 5},
         {76, 5},
         {69, 5},
         {71, 5},
         {72, 3},
         {84, 5},
         {74, 8},
         {76, 8},
         {59, 1},
         {60, 4},
         {kRest, 3},
         {59, 3}}}},
      {"band.mid",  // format 1: a drum track, chords, a bass line and overlapping notes
       {140, {{67, 3}, {69, 5}, {48, 5}, {71, 3}, {72, 3}, {kRest, 3}, {74, 3}, {76, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MelodyJob job = jobOf(c.name);
    EXPECT_EQ(job.tempo, c.expected.tempo);
    EXPECT_EQ(job.codes, codesOf(c.expected));
  }
}

}  // namespace
}  // namespace melody
