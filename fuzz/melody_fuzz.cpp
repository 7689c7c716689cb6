// A melody file of one format (FUZZ_FORMAT) read as the melody command reads it.
//
// Invariant:
// - reading never crashes or hangs, whatever the bytes; every error has a message, and its
//   place is a line and column (from 1) in a text, a byte offset or none in a MIDI file;
// - a melody read without errors has a positive tempo and positive durations; a MIDI melody
//   has only coded lengths;
// - its note codes, approximated and moved by the suggested transposition, have no errors:
//   every code is a note code (0 to 701, length index 0 to 9); without a suggestion, some note
//   is out of range;
// - the job written in the same format (when its tempo fits the format) reads back as the
//   same tempo and codes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/invariant.h"
#include "melody/melody.h"

namespace {

constexpr melody::Format kFormat = FUZZ_FORMAT;

void requirePlaces(const std::vector<melody::MelodyError>& errors) {
  for (const melody::MelodyError& error : errors) {
    require(!error.message.empty(), "every error has a message");
    if (kFormat == melody::Format::kMidi)
      require(error.place.line == 0 && error.place.offset >= -1, "a MIDI place is a byte");
    else
      require(error.place.line >= 1 && error.place.column >= 1, "a text place is a line");
  }
}

void requireGoodMelody(const melody::Melody& melody) {
  require(melody.tempo > 0, "the tempo is positive");
  for (const melody::MelodyNote& note : melody.notes) {
    require(note.ticks > 0, "durations are positive");
    if (kFormat == melody::Format::kMidi) {
      bool coded = false;
      for (int ticks : melody::kLengthTicks)
        coded = coded || note.ticks == ticks;
      require(coded, "a MIDI melody has coded lengths only");
    }
  }
}

void requireReadsBack(const melody::MelodyJob& job) {
  melody::TempoRange range = melody::tempoRange(kFormat);
  if (job.tempo < range.slowest || job.tempo > range.fastest)
    return;
  melody::ReadResult again = melody::parseMelody(kFormat, melody::formatMelody(kFormat, job));
  require(again.errors.empty(), "a written job reads back");
  melody::CodeResult codes = melody::toNoteCodes(again.melody);
  require(codes.errors.empty() && codes.approximated == 0, "a written job has its codes");
  require(codes.job.tempo == job.tempo, "the tempo reads back");
  require(codes.job.codes == job.codes, "the codes read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  melody::ReadResult read = melody::parseMelody(kFormat, bytes);
  requirePlaces(read.errors);
  if (!read.errors.empty())
    return 0;
  requireGoodMelody(read.melody);
  std::optional<int> transpose = melody::suggestedTransposition(read.melody);
  if (!transpose) {
    require(melody::outOfRangeNotes(read.melody) > 0, "no suggestion: a note is out of range");
    return 0;
  }
  melody::CodeResult codes = melody::toNoteCodes(read.melody, {*transpose, true});
  require(codes.errors.empty(), "approximated and moved, every note has a code");
  require(codes.job.tempo > 0, "the job's tempo is positive");
  for (int16_t code : codes.job.codes)
    require(melody::isNoteCode(code) && code >= 0 && code <= 701 && code % 18 <= 9,
            "every code is a note code");
  requireReadsBack(codes.job);
  return 0;
}
