#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace frame {

// What went wrong in a run, as the host editor learns it from the failure record.
enum class FailureKind {
  kTypeMismatch,
  kOverflow,
  kSubscriptOutOfRange,
  kDivisionByZero,
  kFileNotFound,
  kPathNotFound,
  kBadFileName,
  kPermissionDenied,
  kInputPastEndOfFile,
  kDiskFull,
  kOutOfMemory,
  kInternalError,
};

// A run-time failure: thrown where the problem is found, caught only by runConverter.
struct RuntimeFailure {
  FailureKind kind;
};

[[noreturn]] inline void fail(FailureKind kind) { throw RuntimeFailure{kind}; }

// A converter's own refusal of a melody: the complete message, written unchanged.
struct ConversionFailure {
  std::u32string message;
};

// The kind of the exception being handled: a RuntimeFailure's own, out of memory for a failed
// allocation, an internal error for anything else. Call it only inside a catch block.
FailureKind kindOfCurrentException();

// The plain description of a kind, e.g. "Type mismatch".
std::u32string_view failureDescription(FailureKind kind);

// Description + CR LF + "処理中音符番号：" + the note number (nothing when it is empty).
std::u32string runtimeFailureMessage(std::u32string_view description,
                                     std::optional<int64_t> noteNumber);

// "処理中音符番号：" + n, the line that ends every failure message.
std::u32string noteNumberLine(std::optional<int64_t> noteNumber);

// The refusals that several handsets share.
ConversionFailure noteOutOfRange(int64_t noteNumber);
ConversionFailure noteLimitExceeded(int64_t noteLimit, int64_t noteNumber);

}  // namespace frame
