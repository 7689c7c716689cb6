#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Small helpers of the end-to-end test runners.
namespace testsupport {

std::string readFile(const std::filesystem::path& path);
// Writes the bytes exactly, making the folders on the way.
void writeFile(const std::filesystem::path& path, const std::string& bytes);

void replaceAll(std::string& text, std::string_view from, std::string_view to);
// The value of one hex digit; throws std::runtime_error for any other character.
int hexValue(char c);
// The words of a line, split at blanks.
std::vector<std::string> words(std::string_view line);

}  // namespace testsupport
