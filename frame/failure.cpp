/*
 * Turns failures into the text the host reads. A caught exception becomes a FailureKind, and a
 * kind becomes its description. The message builders join a first line with the note number line,
 * which ends every message.
 */
#include "frame/failure.h"

#include <new>

#include "frame/text.h"

namespace frame {

FailureKind kindOfCurrentException() {
  try {
    // Rethrows the exception being handled so that the catch clauses below, tried in order, sort
    // it; with no exception being handled, this throw calls std::terminate.
    throw;
  } catch (const RuntimeFailure& failure) {
    return failure.kind;
  } catch (const std::bad_alloc&) {
    return FailureKind::kOutOfMemory;
  } catch (...) {
    return FailureKind::kInternalError;
  }
}

std::u32string_view failureDescription(FailureKind kind) {
  switch (kind) {
    case FailureKind::kTypeMismatch:
      return U"Type mismatch";
    case FailureKind::kOverflow:
      return U"Overflow";
    case FailureKind::kSubscriptOutOfRange:
      return U"Subscript out of range";
    case FailureKind::kDivisionByZero:
      return U"Division by zero";
    case FailureKind::kFileNotFound:
      return U"File not found";
    case FailureKind::kPathNotFound:
      return U"Path not found";
    case FailureKind::kBadFileName:
      return U"Bad file name or number";
    case FailureKind::kPermissionDenied:
      return U"Permission denied";
    case FailureKind::kInputPastEndOfFile:
      return U"Input past end of file";
    case FailureKind::kDiskFull:
      return U"Disk full";
    case FailureKind::kOutOfMemory:
      return U"Out of memory";
    // Internal error falls through to the return after the switch, which also answers any value
    // that names no kind.
    case FailureKind::kInternalError:
      break;
  }
  return U"Internal error";
}

std::u32string noteNumberLine(std::optional<int64_t> noteNumber) {
  std::u32string line = U"処理中音符番号：";
  if (noteNumber)
    line += decimalText(*noteNumber);
  return line;
}

// With no note number, Overflow gives Overflow, CR LF, then the bare note number line ending at
// its colon.
std::u32string runtimeFailureMessage(std::u32string_view description,
                                     std::optional<int64_t> noteNumber) {
  return std::u32string(description) + std::u32string(kCrLf) + noteNumberLine(noteNumber);
}

ConversionFailure noteOutOfRange(int64_t noteNumber) {
  return {U"音符範囲を超えています" + std::u32string(kCrLf) + noteNumberLine(noteNumber)};
}

ConversionFailure noteLimitExceeded(int64_t noteLimit, int64_t noteNumber) {
  return {U"音符数がオーバーしました（max " + decimalText(noteLimit) + U"音）" +
          std::u32string(kCrLf) + noteNumberLine(noteNumber)};
}

}  // namespace frame
