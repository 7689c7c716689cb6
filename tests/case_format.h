#pragma once

#include <string>
#include <string_view>
#include <vector>

// An end-to-end case: the files to lay out, how to start the converter, and what the
// exchange file must hold afterwards. See tests/README.md for the text form.
namespace cases {

struct CaseFile {
  std::string name;   // relative to the case's folder; "job" for the exchange file
  std::string bytes;  // exactly as written to disk (Shift_JIS unless the section says else)
};

struct Case {
  std::vector<CaseFile> files;
  std::vector<std::string> folders;  // made before the run
  std::string jobName = "job.txt";   // the exchange file, relative to the case's folder
  std::string arguments;             // empty: the exchange file's full path
  bool hasExpected = false;
  std::string expected;  // the exchange file's bytes after the run
  int exitStatus = 0;
};

// Parses a case text; throws std::runtime_error with the line number on a malformed case.
// `folder` replaces every "@DIR@" in contents and arguments.
Case parseCase(std::string_view text, const std::string& folder);

// Shows bytes for a person: Shift_JIS decoded to UTF-8, CR and LF made visible.
std::string showBytes(std::string_view bytes);

}  // namespace cases
