#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "frame/exchange.h"
#include "frame/failure.h"
#include "frame/key_table.h"
#include "frame/phone_file.h"
#include "frame/profile.h"
#include "frame/result_text.h"

namespace frame {

// What the frame knows of a conversion in progress. Only forEachNote moves the note number.
struct RunState {
  // Empty until the note loop starts, n when note n fails, N + 1 after the loop. It ends every
  // run-time failure message.
  std::optional<int64_t> noteNumber;
};

// What a conversion step reads.
struct StepInput {
  const ExchangeJob& job;
  const KeyTable& table;
  const Profile& profile;
};

// One handset's conversion: appends the result text to `text`, or returns the converter's
// own refusal, after which `text` is void. May throw a RuntimeFailure anywhere.
using ConversionStep = std::optional<ConversionFailure> (*)(const StepInput& input,
                                                            ResultText& text, RunState& state);

// Everything that makes one converter program.
struct Converter {
  std::string_view programName;  // for the console, when even the failure record is lost
  ConversionStep step;
  KeyTableOptions keyTable;
  // The values the step reads besides the note keys, in the order it reads them.
  std::span<const ProfileKey> keys;
  // One handset reports every division by zero with a text of its own.
  std::u32string_view divisionByZeroDescription = U"Division by zero";
};

// The description of a failure kind as this converter reports it.
std::u32string_view failureDescription(const Converter& converter, FailureKind kind);

// Calls `convertNote(n, note)` for notes n = 1 to N of the job, in order; returns the first
// refusal it gives. The state's note number is n when note n is refused or throws, and N + 1
// after the last note, for whatever the step does after its loop.
//
// Always inlined into the step: what the step's note function keeps from note to note then
// stays in registers.
template <typename ConvertNote>
[[gnu::always_inline]] inline std::optional<ConversionFailure> forEachNote(
    const ExchangeJob& job, RunState& state, ConvertNote convertNote) {
  // Held apart from the job: a step's writes through char pointers could otherwise be taken to
  // change the job, which would then be read again for every note.
  const int16_t* const codes = job.noteCodes.data();
  const int64_t count = job.noteCount;
  int64_t n = 1;
  // The note number reaches the state only when a failure leaves the loop, rather than with
  // every note.
  try {
    for (; n <= count; ++n) {
      if (std::optional<ConversionFailure> refusal = convertNote(n, splitNoteCode(codes[n]))) {
        state.noteNumber = n;
        return refusal;
      }
    }
  } catch (...) {
    state.noteNumber = n;
    throw;
  }
  state.noteNumber = count + 1;
  return std::nullopt;
}

// How a conversion ended. On success the result text is in the ResultText given.
struct ConversionOutcome {
  std::optional<std::u32string> failureMessage;  // the message the converter writes
  std::optional<FailureKind> kind;               // for a run-time failure
  std::optional<int64_t> noteNumber;             // the run state at the end
  bool succeeded() const { return !failureMessage; }
};

// One conversion with the converter's key table and step: a refusal or a run-time failure
// becomes the message this converter writes.
ConversionOutcome convertJob(const Converter& converter, const ExchangeJob& job,
                             const Profile& profile, ResultText& text);

// The whole run: read the job named by `argumentText` and the phone definition file it names,
// convert, and rewrite the exchange file with the answer. Returns the exit status: 0 when the
// exchange file holds an answer, 1 when not even the failure record could be written.
int runConverter(const std::u32string& argumentText, const Converter& converter);

// Fails a melody whose finest note the tempo cannot time: division by zero when no note 1 to
// N has a length index of 1 to 8 or the tempo is 0, type mismatch when the tempo is not a
// number.
void finestLengthCheck(const ExchangeJob& job);

}  // namespace frame
