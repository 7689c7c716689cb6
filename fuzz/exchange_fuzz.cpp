// Invariant: parseExchangeJob either returns a job with a note count N >= 0 and exactly N + 1
// note codes, or throws a RuntimeFailure of one of the kinds the reader raises; nothing else
// escapes it. A job that it returns, written back as items (path and tempo quoted, counts and
// codes in decimal), reads back as the same job.

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/exchange.h"
#include "frame/failure.h"
#include "frame/shift_jis.h"
#include "fuzz/invariant.h"

namespace {

bool isReaderFailure(frame::FailureKind kind) {
  using frame::FailureKind;
  return kind == FailureKind::kInputPastEndOfFile || kind == FailureKind::kTypeMismatch ||
         kind == FailureKind::kOverflow || kind == FailureKind::kSubscriptOutOfRange;
}

std::string writtenBack(const frame::ExchangeJob& job) {
  std::string bytes = "\"" + frame::encodeShiftJis(job.definitionPath) + "\"\r\n";
  bytes += std::to_string(job.noteCount) + "\r\n";
  bytes += "\"" + frame::encodeShiftJis(job.tempo) + "\"\r\n";
  for (int16_t code : job.noteCodes)
    bytes += std::to_string(code) + ",";
  return bytes;
}

void requireReadsBack(const frame::ExchangeJob& job) {
  // A quote inside a quoted item cannot be written back.
  if (job.definitionPath.find(U'"') != std::u32string::npos ||
      job.tempo.find(U'"') != std::u32string::npos)
    return;
  frame::ExchangeJob again = frame::parseExchangeJob(writtenBack(job));
  auto onceMore = [](const std::u32string& text) {
    return frame::decodeShiftJis(frame::encodeShiftJis(text));
  };
  require(again.definitionPath == onceMore(job.definitionPath), "path reads back");
  require(again.noteCount == job.noteCount, "note count reads back");
  require(again.tempo == onceMore(job.tempo), "tempo reads back");
  require(again.noteCodes == job.noteCodes, "note codes read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  frame::ExchangeJob job;
  try {
    job = frame::parseExchangeJob(bytes);
  } catch (const frame::RuntimeFailure& failure) {
    require(isReaderFailure(failure.kind), "the reader raises only its own kinds");
    return 0;
  }
  require(job.noteCount >= 0, "note count is not negative");
  require(job.noteCodes.size() == static_cast<size_t>(job.noteCount) + 1, "N + 1 note codes");
  requireReadsBack(job);
  return 0;
}
