/*
 * Small helpers of the test runners: whole-file reading and writing in binary, substring
 * replacement, hex digit values and splitting a line into words at spaces and tabs.
 */
#include "tests/support.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

std::string readFile(const std::filesystem::path& path) {
  // Binary mode avoids newline translation; a file that cannot be read yields an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  if (path.has_parent_path())
    std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement containing `from` is not replaced
  // again: "a" to "aa" on "aa" gives "aaaa".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  throw std::runtime_error("bad hex digit");
}

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> found;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t')
      ++i;
    // Leading, repeated and trailing blanks make no empty words.
    if (i > start)
      found.emplace_back(line.substr(start, i - start));
  }
  return found;
}

}  // namespace testsupport
