/*
 * Checks the exact bytes of the exchange file and that frame::parseExchangeJob reads them back as
 * the same job.
 */
#include <gtest/gtest.h>

#include "frame/exchange.h"
#include "frame/shift_jis.h"
#include "melody/melody.h"

namespace melody {
namespace {

TEST(ExchangeFile, WritesTheItemsAsTheHostDoes) {
  MelodyJob job{120, {435, 399, 9}};
  EXPECT_EQ(formatExchangeFile(U"C:\\phones\\a.ini", job),
            "\"C:\\phones\\a.ini\"\r\n3\r\n120\r\n0\r\n435\r\n399\r\n9\r\n");
  EXPECT_EQ(formatExchangeFile(U"p", {63, {}}), "\"p\"\r\n0\r\n63\r\n0\r\n");
}

TEST(ExchangeFile, ReadsBackAsTheSameJob) {
  // Non-ASCII text, blanks, CR LF inside the path and an empty path all have to survive the round
  // trip.
  const std::u32string paths[] = {U"C:\\携帯\\機種,表.ini", U" blanks around ", U"a\r\nb", U""};
  MelodyJob job{96, {0, 468, 701, 9, 26 * 18 + 3}};
  for (const std::u32string& path : paths) {
    SCOPED_TRACE(frame::encodeShiftJis(path));
    std::optional<std::string> bytes = formatExchangeFile(path, job);
    ASSERT_TRUE(bytes);
    frame::ExchangeJob read = frame::parseExchangeJob(*bytes);
    EXPECT_EQ(read.definitionPath, path);
    EXPECT_EQ(read.noteCount, 5);
    EXPECT_EQ(read.tempo, U"96");
    // noteCodes holds code 0 in front of notes 1 to N, hence six entries for five codes.
    EXPECT_EQ(read.noteCodes, (std::vector<int16_t>{0, 0, 468, 701, 9, 26 * 18 + 3}));
  }
}

TEST(ExchangeFile, RefusesAPathThatWouldNotReadBack) {
  EXPECT_EQ(formatExchangeFile(U"C:\\a\"b.ini", {120, {}}), std::nullopt);
  // An emoji has no Shift_JIS code.
  EXPECT_EQ(formatExchangeFile(U"C:\\\U0001F600.ini", {120, {}}), std::nullopt);
}

}  // namespace
}  // namespace melody
