#include "frame/run.h"

#include <algorithm>

#include "frame/number.h"
#include "frame/platform.h"
#include "frame/text.h"

namespace frame {

namespace {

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

// Writes the success record, or returns the converter's refusal.
std::optional<std::u32string> convertAndWrite(const std::u32string& path,
                                              const Converter& converter, RunState& state) {
  ExchangeJob job = readExchangeJob(path);
  KeyTable table;
  fillNoteNames(table);
  loadKeyTable(table, job.definitionPath, converter.keyTable);
  ConversionResult result = converter.step(job, table, state);
  if (auto* refusal = std::get_if<ConversionFailure>(&result))
    return std::move(refusal->message);
  writeSuccessRecord(path, std::get<std::u32string>(result));
  return std::nullopt;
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

}  // namespace

std::u32string_view failureDescription(const Converter& converter, FailureKind kind) {
  return kind == FailureKind::kDivisionByZero ? converter.divisionByZeroDescription
                                              : failureDescription(kind);
}

int runConverter(const std::u32string& argumentText, const Converter& converter) {
  RunState state;
  std::u32string message;
  try {
    std::optional<std::u32string> refusal = convertAndWrite(argumentText, converter, state);
    if (!refusal)
      return 0;
    message = std::move(*refusal);
  } catch (...) {
    FailureKind kind = kindOfCurrentException();
    message = runtimeFailureMessage(failureDescription(converter, kind), state.noteNumber);
  }
  return writeFailureOrReport(argumentText, converter, message);
}

void finestLengthCheck(const ExchangeJob& job) {
  double finest = 0;
  for (int32_t n = 1; n <= job.noteCount; ++n)
    finest = std::max(finest, finenessOf(splitNoteCode(job.noteCodes[n]).lengthIndex));
  double tempo = numberOrFail(job.tempo);
  if (tempo * finest == 0)
    fail(FailureKind::kDivisionByZero);
}

}  // namespace frame
