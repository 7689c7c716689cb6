#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/exchange.h"
#include "keyfit/handsets.h"
#include "keyfit/tryout.h"

// `keyfit melody`: everything that stands between a melody and its conversion.
namespace keyfit {

// A failure with its note number as the converter's message ends (empty before the first
// note, N + 1 after the last).
struct Failure {
  std::optional<int64_t> note;
  std::u32string message;
};

// Where the note limit stops the melody, counted without the refused notes.
struct LimitFinding {
  int64_t note;                   // the first note past the limit
  int64_t noteLimit;              // "notemax" as the converter reads it
  std::optional<int64_t> needed;  // the smallest "notemax" that takes the whole melody
};

// The handset tempo the converter writes for the job's tempo.
struct TempoFinding {
  int64_t setting;       // the setting number, or the index of the tempo step
  std::u32string tempo;  // the tempo it stands for; empty when it stands for none
};

// A refused note, with what the phone file gives for it.
struct RefusedNote {
  int64_t note;
  int16_t code;
  std::u32string name;    // the note name; empty when the code has no cell
  std::u32string length;  // the length tag; empty when the length has none
  std::u32string key;     // the key name; empty when the note has no key
  std::optional<std::u32string>
      keyText;            // as the converter reads it; empty when the key is missing
  std::u32string reason;  // the first line of the converter's message
};

// Where a failure that no single note causes comes from, and what is wrong there: an item of
// the exchange file, a value of the phone definition file, or the melody as a whole.
struct Cause {
  enum class File { kExchange, kPhone };
  File file = File::kExchange;
  int64_t item = 0;             // the exchange file's item, from 1; 0 for none
  int64_t line = 0;             // the line the item starts on; 0 when not known
  std::u32string_view section;  // the phone file's value: its section and key
  std::u32string key;
  std::optional<std::u32string> value;  // the item or value as read; empty when missing
  std::u32string problem;               // what is wrong, and what to do
};

struct MelodyReport {
  const Handset* handset = nullptr;
  bool jobRead = true;
  frame::ExchangeJob job;
  std::optional<frame::FailureKind> phoneFileFailure;
  bool phoneFileFolder = false;    // the phone definition file's path names a folder
  std::optional<Failure> answer;   // the converter's own failure message, when it fails
  std::optional<Failure> failure;  // a failure that no single note causes
  std::optional<Cause> cause;      // what the run-time failure among these comes from
  std::vector<RefusedNote> refusals;
  std::vector<int64_t> unchecked;
  std::vector<int64_t> typedAsNon;  // notes the converter takes although their key is "non"
  std::optional<LimitFinding> limit;
  bool limitUnknown = false;  // the converter cannot read its note limit
  std::optional<TempoFinding> tempo;
  std::optional<int> transpose;  // semitones up; 0 when nothing is refused
};

// Checks the melody of `job` with `phoneFile` as the phone definition file it names.
MelodyReport checkMelody(const Handset& handset, const frame::ExchangeJob& job,
                         PhoneFile phoneFile);

// A job that cannot be read: the converter fails before it looks at the phone file.
MelodyReport unreadableJob(const Handset& handset, frame::FailureKind kind);

// Adds what only the exchange file's bytes tell: for a job that cannot be read, the item that
// fails, or that the file holds an answer or starts with a byte-order mark; for a cause among
// the job's items, the line it stands on.
void explainJob(MelodyReport& report, std::string_view jobBytes);

}  // namespace keyfit
