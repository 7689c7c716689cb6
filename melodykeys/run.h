#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/exchange.h"
#include "keyfit/handsets.h"
#include "keyfit/melody.h"
#include "keyfit/tryout.h"
#include "melody/melody.h"

// One melody through one converter, in memory: the melody file read, the job a host would
// build from it, the converter's answer. `melodykeys` and the browser page's module both run
// this and print its result (melodykeys/output.h).
namespace melodykeys {

// The melody formats, and the exchange file as a host writes it.
enum class InputFormat { kAuto, kRtttl, kMml, kMidi, kJob };

// "auto", "rtttl", "mml", "midi", "job".
std::optional<InputFormat> inputFormatNamed(std::string_view name);

// What to run.
struct Request {
  std::string converter;  // the program name, "cellkeys_a" ... "phskeys_d"
  InputFormat format = InputFormat::kAuto;
  int transpose = 0;           // semitones up (down when negative), -1000 to 1000
  bool transposeAuto = false;  // instead: the smallest move that leaves no note refused
  bool approximate = false;    // round lengths without a code
  std::optional<int> tempo;    // replaces the melody's tempo
  int track = 0;               // the MIDI track, from 1; 0: the first with melody notes
  std::u32string phonePath;    // the phone definition file's path, as the job names it
  std::string melodyName;      // the melody file's name: its extension may name the format
};

// What the converter answered.
struct Answer {
  bool ok = false;
  std::string resultBytes;            // the result text, Shift_JIS, when ok
  std::u32string message;             // the failure message, when not ok
  std::optional<int64_t> noteNumber;  // the note being converted when it ended
};

struct MelodyRun {
  const keyfit::Handset* handset = nullptr;
  keyfit::PhoneFile phone;
  // What stops the melody from becoming a job (unknown converter, a malformed file, notes
  // without a code); when there are any, nothing below is set.
  std::vector<melody::MelodyError> errors;
  std::vector<std::string> warnings;        // UTF-8, for a person
  InputFormat format = InputFormat::kAuto;  // the format read
  // The job as the converter reads it. `jobFailure` is set when an exchange file does not
  // read as a job: the converter fails before it looks at anything else.
  frame::ExchangeJob job;
  std::optional<frame::FailureKind> jobFailure;
  int transposed = 0;  // the semitones the notes were moved
  // The exchange file: as read, or as a host writes the job; empty when the phone file's path
  // cannot be written into one.
  std::optional<std::string> exchangeFile;
  Answer answer;
};

// Reads the melody, builds the job and converts it with the converter's own step.
MelodyRun run(const Request& request, std::string_view phoneBytes, std::string_view melodyBytes);

// keyfit's report on the job of a run without errors.
keyfit::MelodyReport report(const MelodyRun& run);

}  // namespace melodykeys
