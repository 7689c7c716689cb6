/*
 * Tests parseCase on small case texts. It covers the bytes each section option gives, escapes read
 * before Shift_JIS encoding, folder placeholders, how args sections split runs, error messages
 * that name a line, and argumentWords.
 */
#include "tests/case_format.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace cases {
namespace {

// The bytes of the one file of a case made of `section`.
std::string fileBytes(const std::string& section, const std::string& folder = "/w") {
  // `section` follows the name directly, so it can add options before its first newline: " lf
  // noeol\n…" makes the header "=== file f lf noeol".
  Case parsed = parseCase("=== file f" + section, folder);
  EXPECT_EQ(parsed.files.size(), 1u);
  // Guards the index after a failed EXPECT, since EXPECT does not stop the test.
  return parsed.files.empty() ? "" : parsed.files[0].bytes;
}

TEST(CaseFormat, SectionOptionsGiveTheBytes) {
  // The first row shows the defaults: Shift_JIS and CRLF after every line, the last included.
  struct Row {
    std::string section;
    std::string bytes;
  } rows[] = {
      {"\n音\nb\n", "\x89\xB9\r\nb\r\n"},
      {" lf noeol\na\nb\n", "a\nb"},
      {" cr\na\n", "a\r"},
      {" joined\na\nb\n", "ab"},
      {" utf8 lf\n音\n", "音\n"},
      {" esc\n\\x00\\r\\n\\t\\\\\n", std::string("\0\r\n\t\\\r\n", 7)},
      {"\n@repeat 3 x\n", "x\r\nx\r\nx\r\n"},
      // A blank last line only separates; a second one is content.
      {"\na\n\n\n", "a\r\n\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.section);
    EXPECT_EQ(fileBytes(row.section), row.bytes);
  }
}

// ソ and 表 end with 0x5C, a backslash, in Shift_JIS: escapes are read before encoding, so
// that byte never starts one.
TEST(CaseFormat, EscapesAreReadBeforeShiftJisEncoding) {
  EXPECT_EQ(fileBytes(" esc\nソn表x41\\x85\\x40ソ\\\\\n"),
            "\x83\x5Cn\x95\x5Cx41\x85\x40\x83\x5C\\\r\n");
  // With utf8 the escaped bytes go in raw and the rest of the line stays as UTF-8 text.
  EXPECT_EQ(fileBytes(" utf8 esc\n\\xEF\\xBB\\xBFソn\n"), "\xEF\xBB\xBFソn\r\n");
}

TEST(CaseFormat, FolderPlaceholdersKeepWindowsBackslashes) {
  const std::string folder = "Z:\\w\\ソ";
  // Without escapes, @DIR@ keeps single backslashes and @DIR_JSON@ doubles them. With esc both are
  // doubled once more first, so reading the escapes gives back these same bytes.
  EXPECT_EQ(fileBytes(" utf8 lf\n@DIR@/a @DIR_JSON@/a\n", folder), "Z:\\w\\ソ/a Z:\\\\w\\\\ソ/a\n");
  EXPECT_EQ(fileBytes(" utf8 lf esc\n@DIR@\\t@DIR_JSON@\n", folder), "Z:\\w\\ソ\tZ:\\\\w\\\\ソ\n");
  Case parsed = parseCase("=== args\n\"@DIR@/job.txt\"\n", folder);
  // Arguments keep their quotes and get @DIR@ without doubled backslashes.
  EXPECT_EQ(parsed.runs.at(0).arguments, "\"Z:\\w\\ソ/job.txt\"");
}

TEST(CaseFormat, EachArgsSectionStartsARun) {
  // The sections before the first args form run 0, which has no arguments. An empty args section
  // still starts run 1, with empty arguments.
  Case parsed = parseCase(
      "=== about\nx\n=== job\n1\n=== expected\nE\n=== exit\n1\n"
      "=== args\n\n=== stderr utf8 lf\nno\n=== exit\n2\n"
      "=== args\nmelody \"@DIR@/j\"\n=== stdout utf8 lf\nout\n",
      "/w");
  ASSERT_EQ(parsed.runs.size(), 3u);
  EXPECT_FALSE(parsed.runs[0].arguments);
  EXPECT_EQ(parsed.runs[0].expected, "E\r\n");
  EXPECT_EQ(parsed.runs[0].exitStatus, 1);
  EXPECT_EQ(parsed.runs[1].arguments, "");
  EXPECT_EQ(parsed.runs[1].standardError, "no\n");
  EXPECT_FALSE(parsed.runs[1].standardOutput);
  EXPECT_EQ(parsed.runs[1].exitStatus, 2);
  EXPECT_EQ(parsed.runs[2].arguments, "melody \"/w/j\"");
  EXPECT_EQ(parsed.runs[2].standardOutput, "out\n");
  // A run without an exit section expects status 0.
  EXPECT_EQ(parsed.runs[2].exitStatus, 0);
  // Without any: one run with the exchange file's path.
  Case plain = parseCase("=== job\n1\n", "/w");
  ASSERT_EQ(plain.runs.size(), 1u);
  EXPECT_FALSE(plain.runs[0].arguments);
  EXPECT_FALSE(plain.runs[0].expected);
}

TEST(CaseFormat, MalformedCasesNameTheirLine) {
  struct Row {
    std::string text;
    std::string message;
  } rows[] = {
      {"=== about\nx\n=== file f bold\nx\n", "section ending at line 4: unknown option bold"},
      {"=== job esc\n\\q\n", "section ending at line 2: bad escape"},
      {"=== job esc\n\\xG1\n", "section ending at line 2: bad hex digit"},
      {"=== nothing\n", "section ending at line 1: unknown section nothing"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    try {
      parseCase(row.text, "/w");
      // ADD_FAILURE records a missing throw without leaving the loop over rows.
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), row.message);
    }
  }
}

TEST(CaseFormat, ArgumentWordsSplitAtBlanksOutsideQuotes) {
  EXPECT_EQ(argumentWords("melody  cellkeys_a \"Z:\\a b/job.txt\" --json"),
            (std::vector<std::string>{"melody", "cellkeys_a", "Z:\\a b/job.txt", "--json"}));
  // An empty quoted word still counts, while text made only of blanks gives no words.
  EXPECT_EQ(argumentWords("\"\" x"), (std::vector<std::string>{"", "x"}));
  EXPECT_TRUE(argumentWords("  ").empty());
}

}  // namespace
}  // namespace cases
