#include "cellular/cellkeys_e/convert.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <variant>

#include <gtest/gtest.h>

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

// A phone definition file in a fresh folder, removed at the end of the test.
class ConvertTwice : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("cellkeys_e_test_" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder_);
    std::filesystem::path file = folder_ / "phone.ini";
    std::ofstream out(file, std::ios::binary);
    out << frame::encodeShiftJis(
        U"[音符]\r\nc4s4=[1]\r\nc48=[2]\r\nc58=[3]\r\nkyufu16=[0]\r\nd44=[4]\r\n"
        U"harf_chg_btn=[#]\r\noct_chg_btn=[*]\r\n[音符最大数]\r\nnotemax=100\r\n");
    std::u8string name = file.u8string();
    path_ = frame::decodeUtf8(std::string(name.begin(), name.end()));
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::u32string convertOnce(const frame::ExchangeJob& job) {
    frame::KeyTable table;
    frame::fillNoteNames(table);
    frame::loadKeyTable(table, job.definitionPath, kKeyTableOptions);
    frame::RunState state;
    frame::ConversionResult result = convert(job, table, state);
    EXPECT_EQ(state.noteNumber, job.noteCount + 1);
    const auto* text = std::get_if<std::u32string>(&result);
    EXPECT_NE(text, nullptr);
    return text ? *text : std::u32string();
  }

  std::filesystem::path folder_;
  std::u32string path_;
};

TEST_F(ConvertTwice, SecondRunStartsFromTheSameHandsetState) {
  // c4s quarter, c5 eighth, d4 quarter, c4 eighth: every note changes a sharp or the octave.
  frame::ExchangeJob job{path_, 4, U"120", {0, 453, 257, 435, 473}};
  const std::u32string expected =
      U"  1(  1)= [1] [#] [1] [1] [0] \r\n"
      U"  2(  5)= [3] [#] [*] [0] \r\n"
      U"  3(  7)= [4] [*] [*] [4] [4] [0] \r\n"
      U"  4( 11)= [2] [0] \r\n";
  EXPECT_EQ(frame::encodeUtf8(convertOnce(job)), frame::encodeUtf8(expected));
  EXPECT_EQ(frame::encodeUtf8(convertOnce(job)), frame::encodeUtf8(expected));
}

}  // namespace
}  // namespace cellular::cellkeys_e
