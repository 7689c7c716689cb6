// Runs one end-to-end case through a real converter program:
//   case_runner PROGRAM CASE_FILE WORK_FOLDER
// Lays out the case's files in WORK_FOLDER, starts PROGRAM with the exchange file's path,
// and compares the exchange file's bytes and the exit status with what the case expects.
//
// Names and arguments in a case are Unicode text; they reach the system as the converters'
// own platform layer hands paths over: UTF-8 bytes on POSIX, UTF-16 on Windows. On Windows
// the program gets the argument text unchanged on its command line.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "frame/text.h"
#include "tests/case_format.h"
#include "tests/support.h"
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

#ifdef _WIN32

std::wstring systemText(const std::string& utf8) {
  return fs::path(frame::decodeUtf8(utf8)).wstring();
}

fs::path systemPath(const std::string& utf8) { return fs::path(frame::decodeUtf8(utf8)); }

// A path as a case's text names it: UTF-8, in Windows form.
std::string caseText(const fs::path& path) {
  std::u8string text = fs::path(path).make_preferred().u8string();
  return std::string(text.begin(), text.end());
}

// Starts the program with exactly `arguments` after its quoted name; returns its exit code.
int run(const fs::path& program, const std::string& arguments) {
  std::wstring line = L"\"" + program.wstring() + L"\" " + systemText(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::cerr << "cannot start " << program.string() << ": error " << GetLastError() << "\n";
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

#else

// Names and the argument text are UTF-8 here, as in the case.
fs::path systemPath(const std::string& utf8) { return fs::path(utf8); }

// A path as a case's text names it: the same UTF-8 bytes.
std::string caseText(const fs::path& path) { return path.generic_string(); }

// Starts the program through the shell, which splits the argument text into words.
int run(const fs::path& program, const std::string& arguments) {
  std::string line = inQuotes(program.string()) + " " + arguments;
  int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: case_runner PROGRAM CASE_FILE WORK_FOLDER\n";
    return 2;
  }
  fs::path folder = fs::absolute(argv[3]);
  fs::remove_all(folder);
  fs::create_directories(folder);
  cases::Case test;
  try {
    test = cases::parseCase(readFile(argv[2]), caseText(folder));
  } catch (const std::exception& error) {
    std::cerr << argv[2] << ": " << error.what() << "\n";
    return 2;
  }
  for (const cases::CaseFile& file : test.files)
    writeFile(folder / systemPath(file.name), file.bytes);
  for (const std::string& name : test.folders)
    fs::create_directories(folder / systemPath(name));

  fs::path job = folder / systemPath(test.jobName);
  std::string jobText = caseText(folder) + "/" + test.jobName;
  std::string arguments = test.arguments.empty() ? inQuotes(jobText) : test.arguments;
  int status = run(fs::absolute(argv[1]), arguments);

  bool passed = true;
  if (status != test.exitStatus) {
    std::cerr << "exit status " << status << ", expected " << test.exitStatus << "\n";
    passed = false;
  }
  if (test.hasExpected) {
    std::string answer = fs::is_regular_file(job) ? readFile(job) : std::string();
    if (answer != test.expected) {
      std::cerr << "--- exchange file holds:\n"
                << cases::showBytes(answer) << "\n--- expected:\n"
                << cases::showBytes(test.expected) << "\n";
      passed = false;
    }
  }
  return passed ? 0 : 1;
}
