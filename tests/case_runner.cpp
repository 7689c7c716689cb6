// Runs one end-to-end case through a real converter program:
//   case_runner PROGRAM CASE_FILE WORK_FOLDER
// Lays out the case's files in WORK_FOLDER, starts PROGRAM with the exchange file's path,
// and compares the exchange file's bytes and the exit status with what the case expects.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/case_format.h"
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

int exitStatusOf(int status) {
#ifdef _WIN32
  return status;
#else
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
}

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
    test = cases::parseCase(readFile(argv[2]), folder.generic_string());
  } catch (const std::exception& error) {
    std::cerr << argv[2] << ": " << error.what() << "\n";
    return 2;
  }
  for (const cases::CaseFile& file : test.files)
    writeFile(folder / file.name, file.bytes);
  for (const std::string& name : test.folders)
    fs::create_directories(folder / name);

  fs::path job = folder / test.jobName;
  std::string arguments =
      test.arguments.empty() ? quoted(job.generic_string()) : test.arguments;
  int status = exitStatusOf(std::system((quoted(argv[1]) + " " + arguments).c_str()));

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
