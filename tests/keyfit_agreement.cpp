/*
 * Checks that keyfit's JSON report on a job agrees with what a converter actually answered.
 * keyfitDisagreement runs the converter on a copy of the job to get its answer record. It then
 * runs keyfit with "melody CONVERTER --json JOB" and compares the exit status, the failure message
 * and the earliest note keyfit lists with the note the converter's message names. It returns an
 * empty string when they agree, otherwise the first problem found along with the converter's
 * answer.
 */
#include "tests/keyfit_agreement.h"

#include <optional>
#include <stdexcept>

#include "frame/exchange.h"
#include "frame/text.h"
#include "keyfit/json_reader.h"
#include "tests/case_format.h"
#include "tests/program.h"
#include "tests/support.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {

using keyfit::Json;

// Throws rather than returning null, so lookups into the report can be chained.
const Json& member(const Json& value, std::string_view key) {
  const Json* found = keyfit::findMember(value, key);
  if (!found)
    throw std::runtime_error("keyfit's report has no member " + std::string(key));
  return *found;
}

// The note number that ends a failure message ("?" when it names none).
std::string namedNote(const std::string& message) {
  // Uses rfind, so the note is whatever follows the last occurrence of the marker.
  const std::string marker = frame::encodeUtf8(U"処理中音符番号：");
  size_t at = message.rfind(marker);
  return at == std::string::npos ? "?" : message.substr(at + marker.size());
}

// The earliest problem keyfit lists, as the converter would name its note: "" before the
// first note, "none" when it lists none.
std::string earliestListed(const Json& report) {
  // The smallest note number among the failure, the first refusal and the limit wins; later
  // refusals are not looked at. stol throws on a note that is not a number.
  std::optional<long> earliest;
  auto consider = [&](const Json& note) {
    long number = std::stol(note.text);
    if (!earliest || number < *earliest)
      earliest = number;
  };
  const Json& failure = member(report, "failure");
  if (failure.kind != Json::Kind::kNull) {
    // A failure whose note is null lies before the first note and returns "" at once, ahead of
    // every other listing.
    if (member(failure, "note").kind == Json::Kind::kNull)
      return "";
    consider(member(failure, "note"));
  }
  if (!member(report, "refusals").items.empty())
    consider(member(member(report, "refusals").items[0], "note"));
  if (member(report, "limit").kind != Json::Kind::kNull)
    consider(member(member(report, "limit"), "note"));
  return earliest ? std::to_string(*earliest) : "none";
}

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// What keyfit's report and exit status get wrong about the converter's answer: its failure
// message (UTF-8), or none for a success. Empty when nothing.
std::string reportProblem(const Json& report, int status,
                          const std::optional<std::string>& failure) {
  // keyfit must exit with 1 exactly when the converter failed, and with 0 when it succeeded.
  if (status != (failure ? 1 : 0))
    return "keyfit exits " + std::to_string(status);
  if (!failure)
    return earliestListed(report) == "none"
               ? ""
               : "keyfit lists a problem at note " + earliestListed(report);
  const std::string& answer = member(member(report, "answer"), "message").text;
  // Both messages are UTF-8 and must match byte for byte.
  if (answer != *failure)
    return "keyfit's answer is " + answer;
  if (earliestListed(report) != namedNote(*failure))
    return "keyfit's earliest problem is at note " + earliestListed(report);
  return "";
}

}  // namespace

std::string keyfitDisagreement(const fs::path& keyfit, const std::string& arguments,
                               const fs::path& folder) {
  // The arguments are expected in a run's form, with the converter's name as the second word and
  // the job path as the last. words.at throws when there are fewer than two words.
  const std::vector<std::string> words = cases::argumentWords(arguments);
  const std::string& converter = words.at(1);
  const std::string& job = words.back();
  const fs::path copy = folder / "agreement_job.txt";
  const fs::path capture = folder / "agreement";
  // The converter works on a copy, so this run leaves the job itself as it was when keyfit reads
  // it.
  writeFile(copy, readFile(systemPath(job)));
  // The converter's program sits beside keyfit, named after the converter with keyfit's extension.
  runProgram(keyfit.parent_path() / (converter + keyfit.extension().string()),
             inQuotes(caseText(copy)), capture);
  std::optional<frame::AnswerRecord> answer = frame::parseAnswerRecord(readFile(copy));
  if (!answer)
    return converter + " leaves no answer";
  std::optional<std::string> failure;
  if (!answer->success)
    failure = frame::encodeUtf8(answer->text);

  // The same capture folder serves both runs.
  Ran checked = runProgram(keyfit, "melody " + converter + " --json " + inQuotes(job), capture);
  std::optional<Json> report = keyfit::parseJson(checked.out);
  std::string problem =
      report ? reportProblem(*report, checked.status, failure) : "keyfit writes no JSON document";
  if (problem.empty())
    return "";
  // Adds the converter's own answer, which gives the problem its context.
  return problem + "\n--- " + converter + " answers: " + (failure ? *failure : "success");
}

}  // namespace testsupport
