#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frame/failure.h"

// The few things the operating system gives a converter. Paths are Unicode text; each
// platform hands them to the system in its own form.
namespace frame::platform {

// The program's whole argument text: everything after the program name and the blanks that
// follow it.
std::u32string argumentText(int argc, char** argv);

// The whole content of a file, or the failure kind of the open or the read.
struct FileContent {
  std::string bytes;
  std::optional<FailureKind> failure;
};
FileContent readWholeFile(const std::u32string& path);

// Replaces the file's content with `bytes` (creating the file). Returns the failure kind when
// the file could not be written completely.
std::optional<FailureKind> writeWholeFile(const std::u32string& path, std::string_view bytes);

// The path the system's profile service would read for a phone definition path.
std::u32string profilePath(const std::u32string& path);

// Text for a person, on the standard error stream (only when the answer cannot be written).
void reportToConsole(std::string_view line);

}  // namespace frame::platform
