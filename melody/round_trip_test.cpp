/*
 * Checks that a note-code job written in each of the three formats reads back with the same tempo
 * and codes. randomJob draws jobs from a fixed seed, so every run sees the same jobs. The second
 * test writes every note code, upward and downward, at the slowest and fastest tempo of each
 * format. expectReadsBack is the shared check: it parses the bytes, turns the melody back into
 * codes, and requires no errors and no approximated lengths.
 */
#include <gtest/gtest.h>

#include <random>

#include "melody/melody.h"
#include "melody/test_support.h"

namespace melody {
namespace {

constexpr Format kFormats[] = {Format::kRtttl, Format::kMml, Format::kMidi};

// Parse errors fail the check at once, because the codes of a melody that did not parse tell
// nothing. The written bytes are printed so a failure shows what was written.
void expectReadsBack(Format format, const MelodyJob& job, const std::string& bytes) {
  ReadResult read = parseMelody(format, bytes);
  ASSERT_EQ(errorLines("written", read.errors), std::vector<std::string>{}) << bytes;
  CodeResult codes = toNoteCodes(read.melody);
  EXPECT_EQ(errorLines("written", codes.errors), std::vector<std::string>{});
  EXPECT_EQ(codes.job.tempo, job.tempo);
  EXPECT_EQ(codes.job.codes, job.codes) << bytes;
  EXPECT_EQ(codes.approximated, 0);
}

// Codes of every pitch and length; a rest one time in four, so that rests often follow rests.
MelodyJob randomJob(std::mt19937& random, TempoRange tempos) {
  // A code is the pitch number (0 for a rest) times 18 plus a length index from 0 to 9. size can
  // draw 0, which also tests an empty job.
  std::uniform_int_distribution<int> size(0, 40), pitch(1, 38), length(0, 9), rest(0, 3);
  std::uniform_int_distribution<int> tempo(tempos.slowest, tempos.fastest);
  MelodyJob job{tempo(random), {}};
  for (int n = size(random); n > 0; --n)
    job.codes.push_back(
        static_cast<int16_t>((rest(random) == 0 ? 0 : pitch(random)) * 18 + length(random)));
  return job;
}

TEST(RoundTrip, RandomJobsReadBackTheSame) {
  std::mt19937 random(20260101);
  for (Format format : kFormats) {
    for (int i = 0; i < 300; ++i) {
      MelodyJob job = randomJob(random, tempoRange(format));
      SCOPED_TRACE(std::string(formatName(format)) + " job " + std::to_string(i));
      ASSERT_TRUE(jobProblems(job, format).empty());
      expectReadsBack(format, job, formatMelody(format, job));
      // MIDI is also written through formatMidi with 96 as its second argument, and that second
      // writer must read back the same.
      if (format == Format::kMidi)
        expectReadsBack(format, job, formatMidi(job, 96));
    }
  }
}

TEST(RoundTrip, EveryCodeAndTheEndsOfTheTempoRangeReadBack) {
  MelodyJob ascending, descending;
  for (int code = 0; code < 39 * 18; ++code)
    if (isNoteCode(code))
      ascending.codes.push_back(static_cast<int16_t>(code));
  // The expected 390 equals the 39 pitch values 0 to 38 times the ten length indices 0 to 9 that
  // randomJob draws from.
  ASSERT_EQ(ascending.codes.size(), 390u);
  descending.codes.assign(ascending.codes.rbegin(), ascending.codes.rend());
  for (Format format : kFormats) {
    SCOPED_TRACE(formatName(format));
    TempoRange range = tempoRange(format);
    // job is a copy, so setting its tempo leaves ascending and descending unchanged.
    for (MelodyJob job : {ascending, descending}) {
      for (int tempo : {range.slowest, range.fastest}) {
        job.tempo = tempo;
        expectReadsBack(format, job, formatMelody(format, job));
      }
    }
  }
}

}  // namespace
}  // namespace melody
