#include "frame/run.h"

#include <algorithm>
#include <cstdio>

#include "frame/number.h"
#include "frame/platform.h"
#include "frame/text.h"
#include "project_version.h"

namespace frame {

namespace {

// The answer reaches its file in blocks of this size.
constexpr size_t kAnswerBlockSize = 64 * 1024;

constexpr std::string_view kUsageDetails =
    "The exchange file holds the phone definition file's path, the note count, the tempo and\n"
    "the note codes; the answer replaces it: a success record with the key presses, or a\n"
    "failure record. Both files are Shift_JIS text.\n"
    "  -h, --help   this text\n"
    "  --version    the program's version\n";

// The note's length in quarter notes' parts: the finest note decides how fast the handset
// must play.
double finenessOf(int lengthIndex) {
  switch (lengthIndex) {
    case kHalf:
    case kDottedHalf:
      return 0.5;
    case kQuarter:
    case kDottedQuarter:
      return 1;
    case kEighth:
    case kDottedEighth:
      return 2;
    case kSixteenth:
    case kDottedSixteenth:
      return 4;
    default:
      return 0;
  }
}

int writeFailureOrReport(const std::u32string& path, const Converter& converter,
                         std::u32string_view message) {
  try {
    writeFailureRecord(path, message);
    return 0;
  } catch (const RuntimeFailure& failure) {
    std::string line(converter.programName);
    line += ": cannot write the answer to ";
    line += encodeUtf8Lossless(path);
    // Writing into a folder is a denied access to the system; the person wants to know why.
    bool folder = failure.kind == FailureKind::kPermissionDenied && platform::isFolder(path);
    line += ": ";
    line += folder ? "it is a folder" : encodeUtf8(failureDescription(failure.kind));
    platform::reportToConsole(line);
  } catch (...) {
    platform::reportToConsole(std::string(converter.programName) + ": cannot write the answer");
  }
  return 1;
}

std::string usageLine(const Converter& converter) {
  return "usage: " + std::string(converter.programName) +
         " EXCHANGE_FILE   (converts the job in the file and writes the answer into it)";
}

void print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// A person at a console, who gets the usage or the version instead of a conversion; empty
// for an exchange file's path. The host editor always names a file.
std::optional<int> answerPerson(const std::u32string& argumentText, const Converter& converter) {
  if (argumentText.empty()) {
    platform::reportToConsole(usageLine(converter));
    return 1;
  }
  if (argumentText == U"-h" || argumentText == U"--help") {
    print(usageLine(converter) + "\n" + std::string(kUsageDetails));
    return 0;
  }
  if (argumentText == U"--version") {
    print(std::string(converter.programName) + " " + std::string(kProjectVersion) + "\n");
    return 0;
  }
  return std::nullopt;
}

}  // namespace

std::u32string_view failureDescription(const Converter& converter, FailureKind kind) {
  return kind == FailureKind::kDivisionByZero ? converter.divisionByZeroDescription
                                              : failureDescription(kind);
}

ConversionOutcome convertJob(const Converter& converter, const ExchangeJob& job,
                             const Profile& profile, ResultText& text) {
  RunState state;
  ConversionOutcome outcome;
  try {
    const KeyTable table = loadKeyTable(profile, converter.keyTable);
    if (std::optional<ConversionFailure> refusal =
            converter.step({job, table, profile}, text, state))
      outcome.failureMessage = std::move(refusal->message);
  } catch (...) {
    outcome.kind = kindOfCurrentException();
    outcome.failureMessage =
        runtimeFailureMessage(failureDescription(converter, *outcome.kind), state.noteNumber);
  }
  outcome.noteNumber = state.noteNumber;
  return outcome;
}

int runConverter(const std::u32string& argumentText, const Converter& converter) {
  if (std::optional<int> status = answerPerson(argumentText, converter))
    return *status;
  std::optional<int64_t> noteNumber;  // where a failure to write the answer happens
  std::u32string message;
  try {
    const ExchangeJob job = readExchangeJob(argumentText);
    // The success record goes straight into the file that takes the exchange file's place;
    // a failed conversion leaves nothing of it.
    platform::NewFileHandle answer = platform::startReplacement(argumentText);
    platform::appendToReplacement(*answer, kSuccessRecordHead);
    ResultText text([&](std::string_view bytes) { platform::appendToReplacement(*answer, bytes); },
                    kAnswerBlockSize);
    ConversionOutcome outcome = convertJob(converter, job, readProfile(job.definitionPath), text);
    noteNumber = outcome.noteNumber;
    if (outcome.succeeded()) {
      text.finish();
      platform::appendToReplacement(*answer, kRecordTail);
      if (std::optional<FailureKind> failure = platform::commitReplacement(std::move(answer)))
        fail(*failure);
      return 0;
    }
    message = std::move(*outcome.failureMessage);
  } catch (...) {
    FailureKind kind = kindOfCurrentException();
    message = runtimeFailureMessage(failureDescription(converter, kind), noteNumber);
  }
  return writeFailureOrReport(argumentText, converter, message);
}

void finestLengthCheck(const ExchangeJob& job) {
  constexpr double kFinest = 4;  // nothing is finer than a sixteenth
  double finest = 0;
  for (int32_t n = 1; n <= job.noteCount && finest < kFinest; ++n)
    finest = std::max(finest, finenessOf(splitNoteCode(job.noteCodes[n]).lengthIndex));
  double tempo = numberOrFail(job.tempo);
  if (tempo * finest == 0)
    fail(FailureKind::kDivisionByZero);
}

}  // namespace frame
