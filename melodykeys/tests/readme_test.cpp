// README.md's examples of melodykeys are the runs of readme.case, which the end-to-end tests
// run: the README shows every file and every command of the case, and what it shows of a run's
// output is what the case expects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "frame/shift_jis.h"
#include "frame/text.h"
#include "tests/case_format.h"
#include "tests/support.h"

namespace melodykeys {
namespace {

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The fenced blocks of the README that a comment "<!-- readme.case: KIND WORD -->" names, by
// "KIND WORD".
std::map<std::string, std::string> namedBlocks(const std::string& readme) {
  static const std::regex kBlock("<!-- readme\\.case: ([a-z]+ [^ ]+) -->\n```[a-z]*\n([^`]*)```");
  std::map<std::string, std::string> blocks;
  for (std::sregex_iterator at(readme.begin(), readme.end(), kBlock), end; at != end; ++at)
    blocks[(*at)[1]] = (*at)[2];
  return blocks;
}

// Text as the README shows it: UTF-8 (the case's files may be Shift_JIS), LF line ends, the
// case's folder left out of the paths, a line break at the end.
std::string shown(std::string text, bool shiftJis = false) {
  if (shiftJis)
    text = frame::encodeUtf8(frame::decodeShiftJis(text));
  testsupport::replaceAll(text, "\r\n", "\n");
  testsupport::replaceAll(text, "@DIR@/", "");
  return text.ends_with("\n") ? text : text + "\n";
}

// A command as the README writes it: "melodykeys" and the words without the case's folder.
std::string command(std::string arguments) {
  arguments = std::regex_replace(arguments, std::regex("\"@DIR@/([^\"]*)\""), "$1");
  return "melodykeys " + arguments + "\n";
}

TEST(Readme, ShowsTheRunsOfReadmeCase) {
  const std::filesystem::path root(PROJECT_DIR);
  const cases::Case test =
      cases::parseCase(readText(root / "melodykeys/tests/readme.case"), "@DIR@");
  std::map<std::string, std::string> blocks = namedBlocks(readText(root / "README.md"));
  for (const cases::CaseFile& file : test.files) {
    SCOPED_TRACE(file.name);
    EXPECT_EQ(blocks["file " + file.name], shown(file.bytes, true));
  }
  for (size_t i = 0; i < test.runs.size(); ++i) {
    const cases::Run& run = test.runs[i];
    const std::string number = std::to_string(i + 1);
    SCOPED_TRACE("run " + number);
    EXPECT_EQ(blocks["args " + number], command(run.arguments.value_or("")));
    if (blocks.contains("stdout " + number)) {
      EXPECT_EQ(blocks["stdout " + number], shown(run.standardOutput.value_or("")));
    }
    if (blocks.contains("stderr " + number)) {
      EXPECT_EQ(blocks["stderr " + number], shown(run.standardError.value_or("")));
    }
  }
}

}  // namespace
}  // namespace melodykeys
