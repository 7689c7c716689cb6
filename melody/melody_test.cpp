/*
 * Tests the format layer of the melody library: picking a format from a file name and its bytes,
 * mapping extensions and command-line names to formats, turning errors into one-line messages, and
 * checking a job before it is written. The table tests loop over their cases under SCOPED_TRACE,
 * so a failure names the input that caused it.
 */
#include <gtest/gtest.h>

#include "melody/melody.h"
#include "melody/test_support.h"

namespace melody {
namespace {

// A recognised extension decides the format whatever the bytes hold, and it matches in any case.
// Only the extension of the last path component counts, with either slash or backslash as the
// separator, so "dir.rtttl/song" and "C:\songs.mid\song.x" fall back to the content.
TEST(Formats, DetectsByExtensionThenByContent) {
  struct Case {
    std::string_view fileName;
    std::string_view bytes;
    Format format;
  } cases[] = {
      {"song.rtttl", "t120 c d e", Format::kRtttl},
      {"SONG.RTX", "", Format::kRtttl},
      {"song.mml", "x:d=4:c", Format::kMml},
      {"song.MID", "t120", Format::kMidi},
      {"song.midi", "", Format::kMidi},
      {"song.txt", "tune:d=4,o=5,b=100:c,d", Format::kRtttl},
      {"song.txt", "t120 o4 c d e", Format::kMml},
      {"song.txt", "MThd", Format::kMml},
      {"song", "MThd\0\0\0\6", Format::kMidi},
      {"song", "tune:d=4,o=5,b=100:c,d", Format::kRtttl},
      {"song", "tune::c,d", Format::kRtttl},
      {"song", "tune: \r\n b=100,d=8 c,d", Format::kRtttl},  // lost its second colon
      {"song", "tune: c,d", Format::kMml},
      {"song", "MML@t120 c;", Format::kMml},
      {"dir.rtttl/song", "c d e", Format::kMml},
      {"C:\\songs.mid\\song.x", "c d e", Format::kMml},
  };
  for (const Case& c : cases) {
    // The trace adds the file name and the bytes to any failure message from this iteration.
    SCOPED_TRACE(std::string(c.fileName) + " " + std::string(c.bytes));
    EXPECT_EQ(detectFormat(c.fileName, c.bytes), c.format);
  }
}

// An extension matches in any case. Only the last suffix of the last path component counts, so
// "song.mid.bak" and "dir.mid/song" name no format.
TEST(Formats, ExtensionsThatNameOne) {
  EXPECT_EQ(formatOfExtension("a/song.RTTTL"), Format::kRtttl);
  EXPECT_EQ(formatOfExtension("song.rtx"), Format::kRtttl);
  EXPECT_EQ(formatOfExtension("song.Mml"), Format::kMml);
  EXPECT_EQ(formatOfExtension("song.mid"), Format::kMidi);
  EXPECT_EQ(formatOfExtension("song.midi"), Format::kMidi);
  for (std::string_view name : {"song.txt", "song", "song.mid.bak", "dir.mid/song"})
    EXPECT_EQ(formatOfExtension(name), std::nullopt) << name;
}

// Each format's name must read back as that format. The lookup ignores case ("MIDI"), and an
// extension such as "mid" is not a name.
TEST(Formats, HaveTheNamesOfTheCommandLine) {
  for (Format format : {Format::kRtttl, Format::kMml, Format::kMidi})
    EXPECT_EQ(formatNamed(formatName(format)), format);
  EXPECT_EQ(formatNamed("MIDI"), Format::kMidi);
  EXPECT_EQ(formatNamed("mid"), std::nullopt);
}

// The place braces read as line, column, byte offset. A line and column print as "file:3:14:". A
// zero line with an offset prints "file: byte N:". An empty place prints just "file:".
TEST(Errors, NameTheFileAndThePlace) {
  EXPECT_EQ(errorLine("song.mml", {{3, 14, -1}, "expected a length after \"c\""}),
            "song.mml:3:14: expected a length after \"c\"");
  EXPECT_EQ(errorLine("song.mid", {{0, 0, 1234}, "track 2: cut"}),
            "song.mid: byte 1234: track 2: cut");
  EXPECT_EQ(errorLine("song.mid", {{}, "no track"}), "song.mid: no track");
}

TEST(Writing, ListsWhatStopsAJob) {
  // Codes 0 and 693 pass and 10, -1 and 702 fail. Notes count from 1 by position, and the tempo
  // problem follows the note problems.
  MelodyJob job{3, {10, 0, -1, 702, 693}};
  EXPECT_EQ(errorLines("job", jobProblems(job, Format::kMidi)),
            (std::vector<std::string>{
                "job: note 1: code 10 is not a note code (pitch 0 to 38, length 0 to 9)",
                "job: note 3: code -1 is not a note code (pitch 0 to 38, length 0 to 9)",
                "job: note 4: code 702 is not a note code (pitch 0 to 38, length 0 to 9)",
                "job: tempo 3 is outside midi's range 4 to 7800"}));
  // The tempo range depends on the format: rtttl takes 3, mml refuses 0, and midi refuses 7801.
  EXPECT_EQ(jobProblems({3, {}}, Format::kRtttl).size(), 0u);
  EXPECT_EQ(jobProblems({0, {}}, Format::kMml).size(), 1u);
  EXPECT_EQ(jobProblems({7801, {}}, Format::kMidi).size(), 1u);
}

TEST(Writing, LeavesOutCodesThatAreNotNoteCodes) {
  // Invalid codes are dropped, so the output equals that of the job without them in every format.
  MelodyJob job{120, {10, code(60, 3), 702}};
  MelodyJob clean{120, {code(60, 3)}};
  for (Format format : {Format::kRtttl, Format::kMml, Format::kMidi})
    EXPECT_EQ(formatMelody(format, job), formatMelody(format, clean));
}

}  // namespace
}  // namespace melody
