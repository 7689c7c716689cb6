// README.md's examples of melodykeys are the runs of readme.case, which the end-to-end tests
// run: the README shows every file and every command of the case, and what it shows of a run's
// output is what the case expects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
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

// The fenced blocks of the README that a comment "<!-- readme.case: KIND WORD -->" on the line
// before names, by "KIND WORD".
std::map<std::string, std::string> namedBlocks(const std::string& readme) {
  const std::string opening = "<!-- readme.case: ";
  const std::string fence = "```";
  std::map<std::string, std::string> blocks;
  for (size_t at = readme.find(opening); at != std::string::npos;
       at = readme.find(opening, at + 1)) {
    const size_t name = at + opening.size();
    const size_t closing = readme.find(" -->\n" + fence, name);
    const size_t content = readme.find('\n', closing + 5) + 1;
    const size_t end = readme.find("\n" + fence, content);
    if (closing == std::string::npos || end == std::string::npos)
      break;
    blocks[readme.substr(name, closing - name)] = readme.substr(content, end + 1 - content);
  }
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
  testsupport::replaceAll(arguments, "\"@DIR@/", "");
  testsupport::replaceAll(arguments, "\"", "");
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
