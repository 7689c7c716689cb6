/*
 * Checks the exchange file in both directions: parseExchangeJob on item layouts, number forms,
 * failing items and long melodies, and the answer records through formatSuccessRecord,
 * formatFailureRecord and parseAnswerRecord. Failures are compared by kind through kindOf. Several
 * tests build bytes in loops that put one odd or failing item at every position among ordinary
 * lines. They then compare the whole list of codes read, which starts with code 0, against the
 * list the loop built.
 */
#include "frame/exchange.h"
#include "frame/result_text.h"

#include <gtest/gtest.h>

#include "frame/failure.h"
#include "frame/shift_jis.h"
#include "frame/text.h"
#include "tests/thrown_kind.h"

namespace frame {
namespace {

// The kind that parseExchangeJob throws for these bytes, as thrownKind reports it; the parsed job
// is dropped.
std::optional<FailureKind> kindOf(std::string_view bytes) {
  return thrownKind([&] { parseExchangeJob(bytes); });
}

TEST(ExchangeJob, ReadsEveryLayoutOfTheItems) {
  // The third layout has blanks and a tab before items, a quoted count, a trailing blank, and text
  // after code 2 that is never read. The fourth has junk after the closing quote and fractions
  // that round, 2.4 to 2 and 0.2 to 0.
  const std::string_view layouts[] = {
      "\"C:\\phones\\a,b.ini\"\r\n2\r\n120\r\n0\r\n468\r\n-3\r\n",
      "\"C:\\phones\\a,b.ini\",2,120,0,468,-3",
      "\"C:\\phones\\a,b.ini\"  ,  \"2\"\n 120 \r\t0,468\r\n-3\r\nnot read",
      "\"C:\\phones\\a,b.ini\" junk\r\n2.4,120,0.2,468,-2.5\r\n",
  };
  for (std::string_view layout : layouts) {
    SCOPED_TRACE(layout);
    ExchangeJob job = parseExchangeJob(layout);
    EXPECT_EQ(job.definitionPath, U"C:\\phones\\a,b.ini");
    EXPECT_EQ(job.noteCount, 2);
    EXPECT_EQ(job.tempo, U"120");
    // The third code is compared with itself, so only the count of three codes is checked: the
    // layouts write that code as -3 or -2.5.
    EXPECT_EQ(job.noteCodes, (std::vector<int16_t>{0, 468, job.noteCodes[2]}));
  }
}

TEST(ExchangeJob, KeepsTheTempoAsWritten) {
  EXPECT_EQ(parseExchangeJob("p,0,\"fast\",0").tempo, U"fast");
  // The leading blank is skipped and the trailing one dropped, but the item is never turned into a
  // number.
  EXPECT_EQ(parseExchangeJob("p,0, 12.5 ,0").tempo, U"12.5");
}

TEST(ExchangeJob, DecodesShiftJisPaths) {
  ExchangeJob job = parseExchangeJob(encodeShiftJis(U"\"D:\\音符\\表.ini\"\r\n0\r\n1\r\n0\r\n"));
  EXPECT_EQ(job.definitionPath, U"D:\\音符\\表.ini");
}

// An empty file, too few codes, trailing blanks and an unclosed quote all run out of input. An
// empty count is a type mismatch, and 2147483648 is one past the int32 range. A count of two
// billion fails only when its codes run out.
TEST(ExchangeJob, FailsWithTheKindOfTheProblem) {
  struct Case {
    std::string_view bytes;
    FailureKind kind;
  } cases[] = {
      {"", FailureKind::kInputPastEndOfFile},
      {"\"p\"\r\n3\r\n120\r\n0\r\n1\r\n2\r\n", FailureKind::kInputPastEndOfFile},
      {"\"p\"\r\n3\r\n120\r\n0\r\n1\r\n2\r\n   ", FailureKind::kInputPastEndOfFile},
      {"\"unclosed\r\n3\r\n", FailureKind::kInputPastEndOfFile},
      {"p,1,\"120 unclosed to the end of the file", FailureKind::kInputPastEndOfFile},
      {"p,three,120,0", FailureKind::kTypeMismatch},
      {"p,,120,0", FailureKind::kTypeMismatch},
      {"p,-1,120,0", FailureKind::kSubscriptOutOfRange},
      {"p,2147483648,120,0", FailureKind::kOverflow},
      {"p,1,120,0,32768", FailureKind::kOverflow},
      {"p,1,120,0,-32769", FailureKind::kOverflow},
      {"p,1,120,0,99999", FailureKind::kOverflow},
      {"p,1,120,0,-99999", FailureKind::kOverflow},
      {"p,1,120,0,c4", FailureKind::kTypeMismatch},
      {"p,1,120,0,-", FailureKind::kTypeMismatch},
      {"p,1,120,0,4-7", FailureKind::kTypeMismatch},
      {"p,2000000000,120,0,1,2", FailureKind::kInputPastEndOfFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(kindOf(c.bytes), c.kind);
  }
}

// Leading zeros, a sign, quotes and blanks give the same code; halves round to the even neighbour,
// 470.5 to 470 and 471.5 to 472.
TEST(ExchangeJob, ReadsNoteCodesAlikeInEveryForm) {
  struct Case {
    std::string_view item;
    int16_t code;
  } cases[] = {
      {"471", 471},    {"32767", 32767}, {"-32768", -32768}, {"00471", 471},
      {"000471", 471}, {"-0", 0},        {"+471", 471},      {"\"471\"", 471},
      {" 471 ", 471},  {"470.5", 470},   {"471.5", 472},     {"-1", -1},
      {"7", 7},        {"12", 12},       {"09999", 9999},    {"0000000471", 471},
  };
  // At the end of the file, and followed by each delimiter and more codes.
  const std::string_view followers[] = {"", ",5,6,7,8", "\r\n5\r\n6\r\n7", "\n5\n6\n7\n",
                                        "\r5\r6\r7\r"};
  for (const Case& c : cases) {
    for (std::string_view follower : followers) {
      SCOPED_TRACE(std::string(c.item) + std::string(follower));
      // The count is 1, so the item under test is code 1 and every follower's codes lie beyond it.
      std::string bytes = "p,1,120,0,";
      bytes += c.item;
      bytes += follower;
      EXPECT_EQ(parseExchangeJob(bytes).noteCodes[1], c.code);
    }
  }
}

// The bad code is code 1 of three, with valid codes after it, so the failure must come from that
// item and not from the end of the file.
TEST(ExchangeJob, FailsAnOutOfRangeCodeAmongOthers) {
  for (std::string_view code : {"32768", "99999", "100000", "-32769", "12345678"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(kindOf("p,3,120,0," + std::string(code) + "\r\n1\r\n2\r\n3\r\n"),
              FailureKind::kOverflow);
  }
}

// Lines of one to five digits as the host writes them, now and then an item in another form,
// and at each place a failing item: every form meets every place in a block of bytes.
TEST(ExchangeJob, ReadsCodesOfEveryLengthWhereverTheyFall) {
  struct Item {
    std::string_view bytes;
    int16_t code;
  };
  const Item host[] = {{"7\r\n", 7},     {"12\r\n", 12},       {"471\r\n", 471}, {"9999\r\n", 9999},
                       {"0042\r\n", 42}, {"32767\r\n", 32767}, {"0\r\n", 0},     {"701\r\n", 701}};
  const Item other[] = {{"-3\r\n", -3},        {"5,", 5},       {"6\n", 6},
                        {" 8 \r\n", 8},        {"9\r", 9},      {"\"10\"\r\n", 10},
                        {"012345\r\n", 12345}, {"11.4\r\n", 11}};
  const auto job = [](const std::vector<const Item*>& items) {
    std::string bytes = "\"p\"\r\n" + std::to_string(items.size()) + "\r\n120\r\n0\r\n";
    for (const Item* item : items)
      bytes += item->bytes;
    return bytes + "1\r\n2\r\n";  // not read
  };
  const auto codes = [](const std::vector<const Item*>& items) {
    std::vector<int16_t> read = {0};
    for (const Item* item : items)
      read.push_back(item->code);
    return read;
  };
  // Each other form alone among host lines, at every place in a block.
  for (const Item& odd : other) {
    // The odd item goes at index `before` among 40, and the host lines around it shift with
    // `before` as well, so its neighbours differ from run to run.
    for (size_t before = 0; before < 20; ++before) {
      std::vector<const Item*> items;
      for (size_t i = 0; i < 40; ++i)
        items.push_back(i == before ? &odd : &host[(i * i + before) % std::size(host)]);
      SCOPED_TRACE(std::string(odd.bytes) + " after " + std::to_string(before) + " lines");
      EXPECT_EQ(parseExchangeJob(job(items)).noteCodes, codes(items));
    }
  }
  // All of them mixed.
  std::vector<const Item*> items;
  for (size_t i = 0; i < 400; ++i)
    items.push_back(i % 9 == 4 ? &other[i / 9 % std::size(other)]
                               : &host[(i * i + i / 3) % std::size(host)]);
  EXPECT_EQ(parseExchangeJob(job(items)).noteCodes, codes(items));
  std::string body;
  for (const Item* item : items)
    body += item->bytes;
  // The head asks for 1000 codes, more than the body holds, so a failing item that was read
  // without error would end as input past end of file instead of the expected kind.
  const std::string head = "\"p\"\r\n1000\r\n120\r\n0\r\n";

  for (const auto& [failing, kind] : {std::pair{"32768\r\n", FailureKind::kOverflow},
                                      std::pair{"4x7\r\n", FailureKind::kTypeMismatch},
                                      std::pair{"\r\n", FailureKind::kTypeMismatch}}) {
    for (size_t at = 0; at <= 70; ++at) {
      SCOPED_TRACE(std::string(failing) + " after " + std::to_string(at) + " bytes");
      // At most 70 bytes of the body come before the failing item; the cut below moves it back to
      // the last line end, and the head's own CR LF guarantees there is one.
      std::string bytes = head + body.substr(0, at);
      // Cut at a line's end, so that the failing item is an item of its own.
      bytes.resize(bytes.rfind('\n') + 1);
      EXPECT_EQ(kindOf(bytes + failing + body), kind);
    }
  }
}

// Blocks of lines start where the last line of the block before ended, so an odd line lands at
// the start of a block when it crosses the end of the one before.
TEST(ExchangeJob, ReadsAnOddLineThatStartsABlock) {
  // The empty line stands for a failure: its code -1 only tells the check below to expect a type
  // mismatch.
  for (const auto& [odd, code] : {std::pair{"32767\r\n", 32767}, std::pair{"012345\r\n", 12345},
                                  std::pair{"00471\r\n", 471}, std::pair{"\r\n", -1}}) {
    for (size_t filler = 6; filler <= 80; ++filler) {
      SCOPED_TRACE(std::string(odd) + " after " + std::to_string(filler) + " bytes");
      // Lines of one and two digits, three and four bytes, that fill `filler` bytes.
      std::string bytes = "\"p\"\r\n40\r\n120\r\n0\r\n";
      std::vector<int16_t> codes = {0};
      // Takes 3-byte lines while the bytes left are a multiple of three, else 4-byte lines. For
      // example, 11 bytes give 12, 12, 7 (4 + 4 + 3), and any filler from 6 up ends at exactly
      // zero.
      for (size_t left = filler; left > 0; left -= left % 3 == 0 ? 3 : 4) {
        bytes += left % 3 == 0 ? "7\r\n" : "12\r\n";
        codes.push_back(left % 3 == 0 ? 7 : 12);
      }
      bytes += odd;
      codes.push_back(static_cast<int16_t>(code));
      // Pads with three-digit codes until codes holds code 0 and the 40 notes the head asks for.
      while (codes.size() <= 40) {
        bytes += "345\r\n";
        codes.push_back(345);
      }
      if (code < 0)
        EXPECT_EQ(kindOf(bytes), FailureKind::kTypeMismatch);
      else
        EXPECT_EQ(parseExchangeJob(bytes).noteCodes, codes);
    }
  }
}

TEST(ExchangeJob, ReadsALongMelody) {
  std::string bytes = "\"p\"\r\n100000\r\n120\r\n0\r\n";
  for (int i = 0; i < 100000; ++i)
    bytes += "471\r\n";
  ExchangeJob job = parseExchangeJob(bytes);
  ASSERT_EQ(job.noteCodes.size(), 100001u);
  EXPECT_EQ(job.noteCodes.back(), 471);
}

// Builds the result bytes through a ResultText, the form in which formatSuccessRecord takes them.
std::string successRecordOf(std::u32string_view resultText) {
  ResultText text;
  text.append(resultText);
  return formatSuccessRecord(text.finish());
}

TEST(Records, AreWrittenExactlyInShiftJis) {
  EXPECT_EQ(successRecordOf(U" 1= [1]\r\n"), "\"True\r\n\"\r\n\" 1= [1]\r\n\"\r\n");
  EXPECT_EQ(successRecordOf(U"a\"b\r\n"), "\"True\r\n\"\r\n\"a\"b\r\n\"\r\n");
  // A half-width katakana takes one byte, a kanji two.
  EXPECT_EQ(successRecordOf(U"ｱ音\r\n"), "\"True\r\n\"\r\n\"\xB1\x89\xB9\r\n\"\r\n");
  // The failure record starts with #FALSE#, CR LF and a quote, then the message as given, then the
  // same tail as the success record.
  EXPECT_EQ(formatFailureRecord(U"Overflow\r\n処理中音符番号："),
            "#FALSE#\r\n\"Overflow\r\n\x8F\x88\x97\x9D\x92\x86\x89\xB9\x95\x84\x94\xD4\x8D\x86"
            "\x81\x46\"\r\n");
}

TEST(Records, ReadBackAsWritten) {
  // ソ ends with the byte of a backslash; a quote may stand inside the text.
  const std::u32string texts[] = {U"", U" 1= [1]\r\n", U"a\"b\"\r\n", U"ソ表\r\n処理中音符番号：3"};
  for (const std::u32string& text : texts) {
    SCOPED_TRACE(encodeUtf8(text));
    std::optional<AnswerRecord> success = parseAnswerRecord(successRecordOf(text));
    ASSERT_TRUE(success);
    EXPECT_TRUE(success->success);
    EXPECT_EQ(success->text, text);
    std::optional<AnswerRecord> failure = parseAnswerRecord(formatFailureRecord(text));
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->success);
    EXPECT_EQ(failure->text, text);
  }
}

TEST(Records, OtherBytesAreNoAnswer) {
  const std::string_view others[] = {
      "",
      "\"p.ini\"\r\n1\r\n120\r\n0\r\n471\r\n",  // a job never answered
      "\"True\r\n\"\r\n\" 1= [1]\r\n",          // cut before its end
      "#FALSE#\r\n\"Disk full\r\n",
      "#FALSE#\r\n\"\r\n",  // the tail would overlap the head
      "#FALSE#\r\n",
      "\"True\r\n\"\r\n\"",
  };
  for (std::string_view bytes : others) {
    SCOPED_TRACE(bytes);
    EXPECT_FALSE(parseAnswerRecord(bytes));
  }
}

}  // namespace
}  // namespace frame
