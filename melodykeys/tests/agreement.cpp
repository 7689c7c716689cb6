// Checks melodykeys against the programs beside it, on the runs of one end-to-end case:
//   melodykeys_agreement MELODYKEYS CASE_FILE WORK_FOLDER
// Lays out the case's files in WORK_FOLDER and starts melodykeys once per run of the case, as
// case_runner does (which checks the outputs themselves). For every run that writes a job
// (--job FILE) and converts it or is refused:
// - the converter itself, run on a copy of FILE, answers what melodykeys printed: the same
//   lines, or the same failure message;
// - with --transpose auto, the job is the one keyfit's choice gives: the job written without
//   the option, moved by the "transpose" of `keyfit melody --json` on it. A melody that only a
//   transposition brings into range has no such job; keyfit must then refuse no note of the
//   moved one, unless melodykeys said that no transposition fits.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "frame/exchange.h"
#include "frame/text.h"
#include "keyfit/json_reader.h"
#include "tests/case_format.h"
#include "tests/program.h"
#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

using keyfit::Json;
using testsupport::readFile;

struct Setting {
  fs::path melodykeys;
  fs::path folder;
};

fs::path beside(const Setting& setting, const std::string& program) {
  return setting.melodykeys.parent_path() / (program + setting.melodykeys.extension().string());
}

std::string quoted(const std::string& word) { return "\"" + word + "\""; }

std::string argumentText(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words)
    text += (text.empty() ? "" : " ") + quoted(word);
  return text;
}

std::string withLfLineEnds(std::string text) {
  testsupport::replaceAll(text, "\r\n", "\n");
  return text;
}

testsupport::Ran run(const Setting& setting, const fs::path& program,
                     const std::vector<std::string>& words) {
  return testsupport::runProgram(program, argumentText(words), setting.folder / "agreement");
}

// The value of option `name` ("--job FILE" or "--job=FILE"), or empty.
std::optional<std::string> option(const std::vector<std::string>& words, const std::string& name) {
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == name && i + 1 < words.size())
      return words[i + 1];
    if (words[i].starts_with(name + "="))
      return words[i].substr(name.size() + 1);
  }
  return std::nullopt;
}

// The words without option `name` and its value.
std::vector<std::string> without(const std::vector<std::string>& words, const std::string& name) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == name)
      ++i;
    else if (!words[i].starts_with(name + "="))
      kept.push_back(words[i]);
  }
  return kept;
}

const Json* member(const std::optional<Json>& json, std::string_view path1,
                   std::string_view path2 = {}) {
  const Json* found = json ? keyfit::findMember(*json, path1) : nullptr;
  return found && !path2.empty() ? keyfit::findMember(*found, path2) : found;
}

// What melodykeys printed as the answer: the lines, or the standard error that holds the
// failure message (from --json: the answer's lines, or its message).
struct Printed {
  std::string lines;
  std::string err;
};

Printed printed(const testsupport::Ran& ran, bool json) {
  if (!json)
    return {withLfLineEnds(ran.out), "\n" + withLfLineEnds(ran.err)};
  std::optional<Json> result = keyfit::parseJson(ran.out);
  Printed shown;
  if (const Json* lines = member(result, "answer", "lines"))
    for (const Json& line : lines->items)
      shown.lines += keyfit::findMember(line, "text")->text + "\n";
  if (const Json* message = member(result, "answer", "message"))
    shown.err = "\n" + withLfLineEnds(message->text) + "\n";
  return shown;
}

std::string converterDisagreement(const Setting& setting, const std::vector<std::string>& words,
                                  const testsupport::Ran& ran, const std::string& job) {
  const fs::path copy = setting.folder / "agreement_job.txt";
  testsupport::writeFile(copy, readFile(testsupport::systemPath(job)));
  run(setting, beside(setting, words[0]), {testsupport::caseText(copy)});
  std::optional<frame::AnswerRecord> answer = frame::parseAnswerRecord(readFile(copy));
  if (!answer)
    return words[0] + " leaves no answer";
  std::string text = frame::encodeUtf8(answer->text);
  testsupport::replaceAll(text, "\r", "");
  const Printed shown =
      printed(ran, std::find(words.begin(), words.end(), "--json") != words.end());
  if (answer->success != (ran.status == 0))
    return words[0] + (answer->success ? " converts the job" : " refuses the job: " + text);
  if (answer->success && shown.lines != text)
    return words[0] + " answers\n" + text + "--- melodykeys printed\n" + shown.lines;
  if (!answer->success && shown.err.find("\n" + text + "\n") == std::string::npos)
    return words[0] + " answers " + text + "\n--- melodykeys printed\n" + shown.err;
  return "";
}

// keyfit's transposition of the job, or "null".
std::string keyfitTranspose(const Setting& setting, const std::string& converter,
                            const fs::path& job) {
  testsupport::Ran checked = run(setting, beside(setting, "keyfit"),
                                 {"melody", converter, "--json", testsupport::caseText(job)});
  const std::optional<Json> report = keyfit::parseJson(checked.out);
  const Json* transpose = member(report, "transpose");
  if (!transpose)
    throw std::runtime_error("keyfit writes no report");
  return transpose->kind == Json::Kind::kNull ? "null" : transpose->text;
}

std::string autoDisagreement(const Setting& setting, const std::vector<std::string>& words,
                             const testsupport::Ran& ran, const std::string& job) {
  std::vector<std::string> plain =
      without(without(without(words, "--transpose"), "--job"), "--json");
  const fs::path plainJob = setting.folder / "agreement_plain.txt";
  plain.insert(plain.end(), {"--job", testsupport::caseText(plainJob)});
  const bool inRange = run(setting, setting.melodykeys, plain).status != 2;
  if (!inRange) {
    const bool noneFits = ran.err.find("no transposition leaves") != std::string::npos ||
                          ran.out.find("no transposition leaves") != std::string::npos;
    const std::string transpose = keyfitTranspose(setting, words[0], testsupport::systemPath(job));
    return noneFits || transpose == "0" ? "" : "keyfit refuses notes of the job: " + transpose;
  }
  const std::string transpose = keyfitTranspose(setting, words[0], plainJob);
  fs::path expected = plainJob;
  if (transpose != "null") {
    expected = setting.folder / "agreement_expected.txt";
    std::vector<std::string> moved = without(plain, "--job");
    moved.insert(moved.end(), {"--transpose", transpose, "--job", testsupport::caseText(expected)});
    run(setting, setting.melodykeys, moved);
  }
  if (readFile(expected) != readFile(testsupport::systemPath(job)))
    return "the job is not the one moved by keyfit's choice, " + transpose;
  return "";
}

bool agrees(const Setting& setting, const cases::Run& caseRun) {
  const std::string arguments = caseRun.arguments.value_or("");
  const testsupport::Ran ran =
      testsupport::runProgram(setting.melodykeys, arguments, setting.folder / "melodykeys");
  const std::vector<std::string> words = cases::argumentWords(arguments);
  std::optional<std::string> job = option(words, "--job");
  if (!job || words.empty() || words[0] == "export" || (ran.status != 0 && ran.status != 1))
    return true;
  std::string problem = converterDisagreement(setting, words, ran, *job);
  if (problem.empty() && option(words, "--transpose") == "auto")
    problem = autoDisagreement(setting, words, ran, *job);
  if (!problem.empty())
    std::cerr << "[" << arguments << "] " << problem << "\n";
  return problem.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: melodykeys_agreement MELODYKEYS CASE_FILE WORK_FOLDER\n";
    return 2;
  }
  Setting setting{fs::absolute(argv[1]), fs::absolute(argv[3])};
  try {
    fs::remove_all(setting.folder);
    fs::create_directories(setting.folder);
    cases::Case test = cases::parseCase(readFile(argv[2]), testsupport::caseText(setting.folder));
    for (const cases::CaseFile& file : test.files)
      testsupport::writeFile(setting.folder / testsupport::systemPath(file.name), file.bytes);
    for (const std::string& name : test.folders)
      fs::create_directories(setting.folder / testsupport::systemPath(name));
    bool passed = true;
    for (const cases::Run& caseRun : test.runs)
      passed &= agrees(setting, caseRun);
    return passed ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << argv[2] << ": " << error.what() << "\n";
    return 2;
  }
}
