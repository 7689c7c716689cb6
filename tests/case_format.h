#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An end-to-end case: the files to lay out, the runs of the program, and what each run must
// leave behind. See tests/README.md for the text form.
namespace cases {

struct CaseFile {
  std::string name;   // relative to the case's folder
  std::string bytes;  // exactly as written to disk (Shift_JIS unless the section says else)
};

// One start of the program, and what it must leave behind.
struct Run {
  std::optional<std::string> arguments;  // the argument text; none: the exchange file's path
  std::optional<std::string> expected;   // the exchange file's bytes afterwards
  std::optional<std::string> standardOutput;
  std::optional<std::string> standardError;
  int exitStatus = 0;
};

struct Case {
  std::vector<CaseFile> files;
  std::vector<std::string> folders;  // made before the first run
  std::string jobName = "job.txt";   // the exchange file, relative to the case's folder
  std::vector<Run> runs;             // one at least, in order
};

// Parses a case text; throws std::runtime_error with the line number on a malformed case.
// `folder` replaces every "@DIR@" in contents and arguments, and its form in a JSON string
// every "@DIR_JSON@".
Case parseCase(std::string_view text, const std::string& folder);

// The words of an argument text: split at blanks, double quotes grouping and taken off.
std::vector<std::string> argumentWords(std::string_view arguments);

// Shows bytes for a person: Shift_JIS decoded to UTF-8, CR and LF made visible.
std::string showBytes(std::string_view bytes);

}  // namespace cases
