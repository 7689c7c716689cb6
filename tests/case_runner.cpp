// Runs one end-to-end case through a real program:
//   case_runner [--keyfit] PROGRAM CASE_FILE WORK_FOLDER
// Lays out the case's files in WORK_FOLDER, starts PROGRAM once per run of the case, and
// compares the exchange file's bytes, the standard output and error and the exit status with
// what the case expects (tests/README.md). With --keyfit, PROGRAM is keyfit, and every run
// `melody CONVERTER ... FILE` is also checked against the converter beside it
// (tests/keyfit_agreement.h).
#include <filesystem>
#include <iostream>
#include <string_view>

#include "frame/text.h"
#include "tests/case_format.h"
#include "tests/keyfit_agreement.h"
#include "tests/program.h"
#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

using testsupport::readFile;

// A program's text output: a Windows program in text mode writes CR LF for each LF.
std::string withLfLineEnds(std::string text) {
  testsupport::replaceAll(text, "\r\n", "\n");
  return text;
}

// UTF-8 text as it stands, other bytes as Shift_JIS; CR and LF made visible.
std::string showText(const std::string& bytes) {
  if (frame::encodeUtf8(frame::decodeUtf8(bytes)) != bytes)
    return cases::showBytes(bytes);
  std::string shown;
  for (char c : bytes)
    shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n\n") : std::string(1, c);
  return shown;
}

bool same(const std::string& what, const std::string& got, const std::string& expected,
          std::string (*show)(const std::string&)) {
  if (got == expected)
    return true;
  std::cerr << "--- " << what << ":\n"
            << show(got) << "\n--- expected:\n"
            << show(expected) << "\n";
  return false;
}

std::string showExchange(const std::string& bytes) { return cases::showBytes(bytes); }

struct Setting {
  fs::path program;
  fs::path folder;
  bool keyfit = false;
};

bool checkRun(const Setting& setting, const cases::Case& test, const cases::Run& run) {
  const std::string arguments = run.arguments.value_or(
      "\"" + testsupport::caseText(setting.folder) + "/" + test.jobName + "\"");
  testsupport::Ran ran =
      testsupport::runProgram(setting.program, arguments, fs::path(setting.folder).concat(".run"));
  const std::string label = "[" + arguments + "] ";
  bool passed = true;
  if (ran.status != run.exitStatus) {
    std::cerr << label << "exit status " << ran.status << ", expected " << run.exitStatus << "\n";
    passed = false;
  }
  if (run.expected) {
    fs::path job = setting.folder / testsupport::systemPath(test.jobName);
    std::string answer = fs::is_regular_file(job) ? readFile(job) : std::string();
    passed &= same(label + "the exchange file holds", answer, *run.expected, showExchange);
  }
  if (run.standardOutput)
    passed &= same(label + "standard output", withLfLineEnds(ran.out),
                   withLfLineEnds(*run.standardOutput), showText);
  if (run.standardError)
    passed &= same(label + "standard error", withLfLineEnds(ran.err),
                   withLfLineEnds(*run.standardError), showText);
  std::vector<std::string> words = cases::argumentWords(arguments);
  if (setting.keyfit && words.size() >= 3 && words[0] == "melody" && run.exitStatus != 2) {
    std::string problem =
        testsupport::keyfitDisagreement(setting.program, arguments, setting.folder);
    if (!problem.empty()) {
      std::cerr << label << "disagreement with the converter: " << problem << "\n";
      passed = false;
    }
  }
  return passed;
}

}  // namespace

int main(int argc, char** argv) {
  Setting setting;
  setting.keyfit = argc == 5 && std::string_view(argv[1]) == "--keyfit";
  if (argc != 4 && !setting.keyfit) {
    std::cerr << "usage: case_runner [--keyfit] PROGRAM CASE_FILE WORK_FOLDER\n";
    return 2;
  }
  char** given = argv + (setting.keyfit ? 2 : 1);
  setting.program = fs::absolute(given[0]);
  setting.folder = fs::absolute(given[2]);
  try {
    fs::remove_all(setting.folder);
    fs::create_directories(setting.folder);
    cases::Case test = cases::parseCase(readFile(given[1]), testsupport::caseText(setting.folder));
    for (const cases::CaseFile& file : test.files)
      testsupport::writeFile(setting.folder / testsupport::systemPath(file.name), file.bytes);
    for (const std::string& name : test.folders)
      fs::create_directories(setting.folder / testsupport::systemPath(name));
    bool passed = true;
    for (const cases::Run& run : test.runs)
      passed &= checkRun(setting, test, run);
    return passed ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << given[1] << ": " << error.what() << "\n";
    return 2;
  }
}
