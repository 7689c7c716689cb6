#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "frame/exchange.h"
#include "frame/failure.h"
#include "frame/key_table.h"

namespace frame {

// What the frame knows of a conversion in progress.
struct RunState {
  // Empty until the note loop starts, n while note n is converted, N + 1 after the loop.
  // It ends every run-time failure message.
  std::optional<int64_t> noteNumber;
};

using ConversionResult = std::variant<std::u32string, ConversionFailure>;

// One handset's conversion: the result text, or the converter's own refusal. May throw a
// RuntimeFailure anywhere.
using ConversionStep = ConversionResult (*)(const ExchangeJob& job, const KeyTable& table,
                                            RunState& state);

// Everything that makes one converter program.
struct Converter {
  std::string_view programName;  // for the console, when even the failure record is lost
  ConversionStep step;
  KeyTableOptions keyTable;
  // One handset reports every division by zero with a text of its own.
  std::u32string_view divisionByZeroDescription = U"Division by zero";
};

// The description of a failure kind as this converter reports it.
std::u32string_view failureDescription(const Converter& converter, FailureKind kind);

// The whole run: read the job named by `argumentText`, load the key table, convert, and
// rewrite the exchange file with the answer. Returns the exit status: 0 when the exchange
// file holds an answer, 1 when not even the failure record could be written.
int runConverter(const std::u32string& argumentText, const Converter& converter);

// Fails a melody whose finest note the tempo cannot time: division by zero when no note 1 to
// N has a length index of 1 to 8 or the tempo is 0, type mismatch when the tempo is not a
// number.
void finestLengthCheck(const ExchangeJob& job);

}  // namespace frame
