#pragma once

#include <filesystem>
#include <string>

// Starting a program as the host editor does, and the names of a case in the system's form.
namespace testsupport {

// The system's form of a name that a case writes in UTF-8: UTF-8 bytes on POSIX, UTF-16 on
// Windows, as the converters' platform layer hands paths over.
std::filesystem::path systemPath(const std::string& utf8);

// A path as a case's text names it: UTF-8, in the system's form (build folders have plain
// ASCII names).
std::string caseText(const std::filesystem::path& path);

struct Ran {
  int status = 0;  // the exit status; 128 + the signal of a POSIX program killed by one
  std::string out;
  std::string err;
};

// Starts `program` with the argument text of a case (UTF-8) and waits for it. POSIX: the shell
// splits the text into words, which reach the program in UTF-8. Windows: the program gets
// the text unchanged on its command line, after its quoted name. Standard output and error go
// to the files `capture`.out and `capture`.err, and are read back from there.
Ran runProgram(const std::filesystem::path& program, const std::string& arguments,
               const std::filesystem::path& capture);

}  // namespace testsupport
