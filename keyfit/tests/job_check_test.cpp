/*
 * Checks keyfit's job reading against frame's exchange-job reader. The first test walks the items
 * with JobItemCursor and nextJobItem. It requires the same item count, the same decoded path and
 * tempo, and the lines the first three items start on. The second test sends jobs that
 * frame::parseExchangeJob refuses through unreadableJob and explainJob, then checks the cause's
 * item, line and wording.
 */
#include <gtest/gtest.h>

#include "frame/exchange.h"
#include "frame/shift_jis.h"
#include "frame/text.h"
#include "keyfit/job_items.h"
#include "keyfit/melody.h"

namespace keyfit {
namespace {

// Encodes the UTF-8 test text as the Shift_JIS bytes an exchange file holds.
std::string shiftJis(std::string_view utf8) {
  return frame::encodeShiftJis(frame::decodeUtf8(utf8));
}

// The items as the frame's reader takes them: every text the job keeps comes out the same,
// with the line it starts on.
TEST(JobItems, SplitAsTheExchangeReaderDoes) {
  struct Case {
    std::string bytes;
    std::vector<int64_t> lines;  // of the path, the count and the tempo
  } cases[] = {
      {"\"/a/phone.ini\"\r\n2\r\n120\r\n0\r\n471\r\n435\r\n", {1, 2, 3}},
      {"  \"/a/b\" rest, 1 ,\t90.5 ,0,471", {1, 1, 1}},
      {"\"/two\nlines\"\r\n1\r120\n0\r\n471", {1, 3, 4}},
      {"plain path  \n1\r\n\"quoted tempo\"x\r\n0\r\n3\r\n", {1, 2, 3}},
      {shiftJis("\"/着信/電話.ini\"\r\n1\r\nソ\r\n0\r\n3\r\n"), {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const frame::ExchangeJob job = frame::parseExchangeJob(c.bytes);
    JobItemCursor items{c.bytes};
    std::vector<JobItem> read;
    while (std::optional<JobItem> item = nextJobItem(items))
      read.push_back(*item);
    // A job of noteCount notes has noteCount + 4 items: the first case's 2 notes give 6 items,
    // which are the path, the count, the tempo and codes 0 to 2.
    ASSERT_EQ(read.size(), static_cast<size_t>(job.noteCount) + 4);
    EXPECT_EQ(frame::decodeShiftJis(read[0].bytes), job.definitionPath);
    EXPECT_EQ(frame::decodeShiftJis(read[2].bytes), job.tempo);
    EXPECT_EQ((std::vector<int64_t>{read[0].line, read[1].line, read[2].line}), c.lines);
  }
}

// A job the reader refuses: the cause names the item and its line, or what the file is instead
// of a job. The converter's answer is the reader's failure, as keyfit's main gives it.
TEST(ExplainJob, NamesWhatTheReaderCannotTake) {
  struct Case {
    std::string bytes;
    int64_t item;
    int64_t line;
    std::u32string problem;
  } cases[] = {
      {"\"/p.ini\"\r\nseven\r\n120\r\n0\r\n", 2, 2, U"the note count is not a whole number"},
      {"\"/p.ini\", 99999999999, 120", 2, 1, U"the note count is too large"},
      {"\"/p.ini\"\r\n-1\r\n120\r\n", 2, 2, U"the note count is negative"},
      {"\"/p.ini\"\r\n2\r\n120\r\n0\r\n471\r\nx\r\n", 6, 6, U"note code 2 is not a whole number"},
      {"\"/p.ini\"\n1\n120\n0\n40000\n", 5, 5, U"note code 1 is outside -32768 to 32767"},
      {"\"/p.ini\"\r\n2\r\n120\r\n0\r\n", 5, 0,
       U"the exchange file ends before item 5, note code 1 (a note count of 2 takes 6 items: the "
       U"path, the count, the tempo and note codes 0 to 2)"},
      {"\"/p.ini\"", 2, 0, U"the exchange file ends before item 2, the note count"},
      {"", 1, 0, U"the exchange file is empty"},
      {std::string("\xFF\xFE\"\0/\0", 6) + std::string("\r\0\n\0001\0", 6), 1, 1,
       U"the file is UTF-16 (it starts with a byte-order mark), which the converters do not "
       U"read: save the exchange file as Shift_JIS"},
      {frame::formatSuccessRecord("[1]\r\n"), 0, 0,
       U"this file holds an answer, not a job: a success record; a converter has answered in it "
       U"already, so check the job before the converter runs"},
      {frame::formatFailureRecord(U"Type mismatch\r\n処理中音符番号："), 0, 0,
       U"this file holds an answer, not a job: a failure record (Type mismatch); a converter has "
       U"answered in it already, so check the job before the converter runs"},
      {"#FALSE#\r\n\"cut short", 0, 0,
       U"this file holds an answer, not a job: a failure record; a converter has answered in it "
       U"already, so check the job before the converter runs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    MelodyReport report;
    try {
      frame::parseExchangeJob(c.bytes);
      // FAIL() returns from the test, so explainJob never sees a report that unreadableJob did not
      // build.
      FAIL() << "the reader takes the job";
    } catch (const frame::RuntimeFailure& failure) {
      report = unreadableJob(*findHandset("cellkeys_a"), failure.kind);
    }
    // explainJob reads the raw bytes again to find which item the reader stopped at. It fills
    // report.cause, which the assertions below require.
    explainJob(report, c.bytes);
    ASSERT_TRUE(report.cause);
    EXPECT_EQ(report.cause->item, c.item);
    EXPECT_EQ(report.cause->line, c.line);
    EXPECT_EQ(report.cause->problem, c.problem);
  }
}

}  // namespace
}  // namespace keyfit
