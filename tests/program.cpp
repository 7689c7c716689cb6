/*
 * Runs a test program with a case's argument text and collects its exit status, standard output
 * and standard error, in one of two variants chosen at compile time. On Windows the text becomes
 * UTF-16 and follows the quoted program name as the command line. Output goes to inheritable files
 * that are created before the start and closed after the child exits. On POSIX a shell splits the
 * text into words, and posix_spawn passes them as argv with both streams redirected by file
 * actions. Either way the capture files are read back only after the child has ended.
 */
#include "tests/program.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "frame/shift_jis.h"
#include "frame/text.h"
#include "tests/support.h"
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// Appends to a copy rather than replacing the extension, so "case.1" becomes "case.1.out".
fs::path withSuffix(const fs::path& path, const char* suffix) {
  return fs::path(path).concat(suffix);
}

}  // namespace

#ifdef _WIN32

fs::path systemPath(const std::string& utf8) { return fs::path(frame::decodeUtf8(utf8)); }

std::string caseText(const fs::path& path) {
  // make_preferred turns '/' into '\'; the char8_t string is copied byte for byte into a
  // std::string.
  std::u8string text = fs::path(path).make_preferred().u8string();
  return std::string(text.begin(), text.end());
}

namespace {

HANDLE inheritableFile(const fs::path& path) {
  // The handle must be inheritable, since CreateProcessW below passes inherited handles to the
  // child as its standard streams.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // CREATE_ALWAYS truncates what an earlier run left in the capture file.
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

int startAndWait(const fs::path& program, std::wstring line, HANDLE out, HANDLE err) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line buffer, which is why `line` is taken by value
  // and passed through data().
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process))
    throw std::runtime_error("cannot start " + program.string() + ": error " +
                             std::to_string(GetLastError()));
  // No timeout: a program that never ends blocks the test.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

}  // namespace

Ran runProgram(const fs::path& program, const std::string& arguments, const fs::path& capture) {
  // The name is quoted so a path with spaces stays one word; the program splits the rest itself.
  std::wstring line = L"\"" + program.wstring() + L"\" " + systemPath(arguments).wstring();
  HANDLE out = inheritableFile(withSuffix(capture, ".out"));
  HANDLE err = inheritableFile(withSuffix(capture, ".err"));
  Ran ran;
  // If the start fails, the parent's handles are closed before the exception goes on.
  try {
    ran.status = startAndWait(program, line, out, err);
  } catch (...) {
    CloseHandle(out);
    CloseHandle(err);
    throw;
  }
  // The parent's copies are closed before reading, when the child has exited and the files are
  // complete.
  CloseHandle(out);
  CloseHandle(err);
  ran.out = readFile(withSuffix(capture, ".out"));
  ran.err = readFile(withSuffix(capture, ".err"));
  return ran;
}

#else

// Names are UTF-8 here, as in the case.
fs::path systemPath(const std::string& utf8) { return fs::path(utf8); }

std::string caseText(const fs::path& path) { return path.generic_string(); }

namespace {

// The words the shell makes of the argument text. The shell reads the UTF-8 text, in which no
// byte of a character other than "\" itself is a backslash or a quote, and the words reach the
// program in UTF-8, as a person's shell hands them over.
std::vector<std::string> shellWords(const std::string& arguments) {
  // The text goes unquoted into a for loop so the shell splits and unquotes it, and each word is
  // printed followed by a NUL byte; `a "b c"` yields "a\0b c\0".
  std::string command = "for word in " + arguments + "; do printf '%s\\0' \"$word\"; done";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    throw std::runtime_error("cannot start the shell");
  std::string words;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    words.append(buffer, n);
  // A non-zero status, as for an unbalanced quote, means the words cannot be trusted.
  if (pclose(pipe) != 0)
    throw std::runtime_error("the shell cannot split the arguments: " + arguments);
  std::vector<std::string> split;
  // Every word ends with a NUL, so cutting at each one loses nothing; no output gives no words.
  for (size_t start = 0, end; (end = words.find('\0', start)) != std::string::npos; start = end + 1)
    split.push_back(words.substr(start, end - start));
  return split;
}

int spawnAndWait(const fs::path& program, std::vector<std::string> words, const fs::path& out,
                 const fs::path& err) {
  words.insert(words.begin(), program.string());
  // The pointers point into `words`, which must stay alive and unchanged until posix_spawn
  // returns.
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child opens fd 1 and 2 on the capture files, truncating them.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  int failure = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failure != 0)
    throw std::runtime_error("cannot start " + program.string());
  int status = 0;
  waitpid(child, &status, 0);
  // The shell's convention: a child killed by SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

Ran runProgram(const fs::path& program, const std::string& arguments, const fs::path& capture) {
  Ran ran;
  ran.status = spawnAndWait(program, shellWords(arguments), withSuffix(capture, ".out"),
                            withSuffix(capture, ".err"));
  ran.out = readFile(withSuffix(capture, ".out"));
  ran.err = readFile(withSuffix(capture, ".err"));
  return ran;
}

#endif

}  // namespace testsupport
