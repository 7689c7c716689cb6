#include "cellular/cellkeys_e/convert.h"

#include <string>

#include <gtest/gtest.h>

#include "cellular/converters.h"
#include "frame/profile.h"
#include "frame/shift_jis.h"
#include "frame/text.h"

namespace cellular::cellkeys_e {
namespace {

TEST(RepeatCount, SixteenthsOfEachLengthMinusOne) {
  const int expected[18] = {15, 7, 11, 3, 5, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int length = 0; length < 18; ++length)
    EXPECT_EQ(repeatCount(length), expected[length]) << "length index " << length;
}

TEST(OctavePresses, SelectorStepsThreeFourFive) {
  // Rows: from 3, 4, 5; columns: to 3, 4, 5.
  const int expected[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
  for (int from = 3; from <= 5; ++from)
    for (int to = 3; to <= 5; ++to)
      EXPECT_EQ(octavePresses(from, to), expected[from - 3][to - 3]) << from << " to " << to;
}

TEST(OctavePresses, NoneToOrFromAnOctaveOutsideTheSelector) {
  for (int octave = 3; octave <= 5; ++octave) {
    EXPECT_EQ(octavePresses(octave, 6), 0);
    EXPECT_EQ(octavePresses(6, octave), 0);
  }
}

TEST(NoteKeyPresses, BracketFollowedByZeroToSeven) {
  EXPECT_EQ(noteKeyPresses(U"[0] [1] [2] [3] [4] [5] [6] [7] "), 8);
  EXPECT_EQ(noteKeyPresses(U"[8] [9] [#] [*] [] [ 1] "), 0);
  EXPECT_EQ(noteKeyPresses(U"[[1]x[2"), 2);
  EXPECT_EQ(noteKeyPresses(U"["), 0);
  EXPECT_EQ(noteKeyPresses(U""), 0);
}

// The whole conversion of `job` with this handset, on a phone definition file in memory.
std::string convertOnce(const frame::ExchangeJob& job, const frame::Profile& profile) {
  frame::ResultText text;
  frame::ConversionOutcome outcome = frame::convertJob(kCellkeysE, job, profile, text);
  EXPECT_TRUE(outcome.succeeded()) << frame::encodeUtf8(outcome.failureMessage.value_or(U""));
  EXPECT_EQ(outcome.noteNumber, job.noteCount + 1);
  return std::string(text.finish());
}

TEST(Convert, SecondRunStartsFromTheSameHandsetState) {
  const frame::Profile profile = frame::parseProfile(frame::encodeShiftJis(
      U"[音符]\r\nc4s4=[1]\r\nc48=[2]\r\nc58=[3]\r\nkyufu16=[0]\r\nd44=[4]\r\n"
      U"harf_chg_btn=[#]\r\noct_chg_btn=[*]\r\n[音符最大数]\r\nnotemax=100\r\n"));
  // c4s quarter, c5 eighth, d4 quarter, c4 eighth: every note changes a sharp or the octave.
  frame::ExchangeJob job{U"phone.ini", 4, U"120", {0, 453, 257, 435, 473}};
  const std::u32string expected =
      U"  1(  1)= [1] [#] [1] [1] [0] \r\n"
      U"  2(  5)= [3] [#] [*] [0] \r\n"
      U"  3(  7)= [4] [*] [*] [4] [4] [0] \r\n"
      U"  4( 11)= [2] [0] \r\n";
  EXPECT_EQ(convertOnce(job, profile), frame::encodeShiftJis(expected));
  EXPECT_EQ(convertOnce(job, profile), frame::encodeShiftJis(expected));
}

TEST(Convert, RepeatsLongAndShortKeyTextsAlike) {
  // A whole note writes its key text 15 times, a half note 7 times. A key text of 100
  // characters written 14 times more goes past what a run keeps written out; the rest do not.
  for (const std::u32string& keys : {std::u32string(U"[1]"), std::u32string(100, U'1')}) {
    const frame::Profile profile = frame::parseProfile(
        frame::encodeShiftJis(U"[音符]\r\nc41=" + keys + U"\r\nc42=" + keys +
                              U"\r\nkyufu16=[0]\r\n[音符最大数]\r\nnotemax=100\r\n"));
    frame::ExchangeJob job{U"phone.ini", 2, U"120", {0, 468, 469}};
    auto repeated = [&](int times) {
      std::u32string line;
      for (int step = 0; step < times; ++step)
        line += keys + U" ";
      return line + U"[0] \r\n";
    };
    // The second note's position: 1 and the first note's presses.
    const std::u32string second = keys == U"[1]" ? U" 17" : U"  2";
    const std::u32string expected =
        U"  1(  1)= " + repeated(15) + U"  2(" + second + U")= " + repeated(7);
    EXPECT_EQ(convertOnce(job, profile), frame::encodeShiftJis(expected));
  }
}

}  // namespace
}  // namespace cellular::cellkeys_e
