#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Melody files: RTTTL, MML and Standard MIDI Files read into notes, the notes turned into the
// job the host editor builds (a tempo and note codes), and a job written back to the three
// formats and to the exchange file. Everything works on bytes in memory; nothing touches the
// disk. The conventions of each format are in melody/README.md.
namespace melody {

// Durations are counted in ticks, 12 to the thirty-second note. The ten lengths with a code
// are whole numbers of thirty-seconds; the finer tick also holds what the text formats can
// write without a code (sixty-fourths, triplets, dotted thirty-seconds) exactly, so such a
// length is reported or rounded, never lost on the way.
inline constexpr int kTicksPerThirtySecond = 12;
inline constexpr int kTicksPerWhole = 32 * kTicksPerThirtySecond;

// The MIDI number of a rest, and the range of the note codes: c3 (pitch index 38) to c6s
// (pitch index 1); pitch index = 86 - MIDI number.
inline constexpr int kRest = -1;
inline constexpr int kLowestMidi = 48;
inline constexpr int kHighestMidi = 85;

// The tempo a text format can write: quarter notes per minute, a whole number.
inline constexpr int kSlowestTempo = 1;
inline constexpr int kFastestTempo = 999999;

// Where a note or an error stands in its file.
struct Place {
  int line = 0;         // in a text: the line, from 1; 0 when the place is not in a text
  int column = 0;       // in a text: the column, from 1, counted in bytes
  int64_t offset = -1;  // in a MIDI file: the byte offset of the event, from 0; else -1
};

struct MelodyNote {
  int midi = kRest;  // MIDI number (60 is c4, middle C; 69 is a4, 440 Hz), or kRest
  int ticks = 0;     // the duration, > 0
  Place place;       // where the note was written
};

struct Melody {
  int tempo = 120;  // quarter notes per minute, > 0
  std::vector<MelodyNote> notes;
};

struct MelodyError {
  Place place;          // empty when the error belongs to the file or the job as a whole
  std::string message;  // UTF-8, without the file name and place
};

// "song.mml:3:14: message", "song.mid: byte 1234: message", or "song.mid: message".
std::string errorLine(std::string_view fileName, const MelodyError& error);

// ---- Reading -----------------------------------------------------------------------------

enum class Format { kRtttl, kMml, kMidi };

// "rtttl", "mml", "midi": the names the command line takes.
std::optional<Format> formatNamed(std::string_view name);
std::string_view formatName(Format format);

// The format of a file: by its extension (.rtttl, .rtx, .mml, .mid, .midi; .txt is RTTTL or
// MML by its content), else by its content: "MThd" first is MIDI; a text with two colons, or
// with one colon followed by a d=, o= or b= default, is RTTTL; anything else is MML.
Format detectFormat(std::string_view fileName, std::string_view bytes);

// The format that a file's extension names, in any case: .rtttl, .rtx, .mml, .mid, .midi.
// Empty for any other name, .txt included (its content decides).
std::optional<Format> formatOfExtension(std::string_view fileName);

// What a reader gives. The melody is complete only when `errors` is empty; every error the
// file holds is listed (a text stops after 100 syntax errors, a MIDI track at its first).
struct ReadResult {
  Melody melody;
  std::vector<MelodyError> errors;
};

// "name:d=4,o=6,b=63:8c5,4e#.5,p,h" (see README.md for the grammar).
ReadResult parseRtttl(std::string_view text);

// "t120 o4 l4 c d e8 f+ > c2. < b-&b-16 r" (see README.md for the subset).
ReadResult parseMml(std::string_view text);

// The melody of a Standard MIDI File of format 0 or 1: track `track` (from 1), or with 0 the
// first track with notes outside channel 10 (the first track when the file has no notes at
// all, which gives its rests; drums alone are an error). The highest sounding note is the
// melody, gaps are rests, and every duration is rounded to one of the ten lengths (see
// README.md). Safe on any bytes: every length is checked against the file, and a melody
// longer than 10000 whole notes is an error.
ReadResult parseMidi(std::string_view bytes, int track = 0);

// The reader of `format`.
ReadResult parseMelody(Format format, std::string_view bytes, int midiTrack = 0);

// ---- Note codes --------------------------------------------------------------------------

// The job the host editor builds: a tempo and the note codes of notes 1 to N. A note code is
// pitch index * 18 + length index; pitch index 0 is a rest.
struct MelodyJob {
  int tempo = 120;
  std::vector<int16_t> codes;
};

// The ten lengths with a code, by length index (whole, half, dotted half, quarter, dotted
// quarter, eighth, dotted eighth, sixteenth, dotted sixteenth, thirty-second), in ticks.
inline constexpr int kCodedLengthCount = 10;
inline constexpr int kLengthTicks[kCodedLengthCount] = {384, 192, 288, 96, 144, 48, 72, 24, 36, 12};

// The code of a note (kRest for a rest); empty outside c3..c6s or without a length index.
std::optional<int16_t> noteCode(int midi, int lengthIndex);
// Codes 0 to 701 with a length index 0 to 9.
bool isNoteCode(int code);
// The MIDI number of a code's pitch (kRest for pitch index 0). The code must be a note code.
int midiOfCode(int code);

// The name of a pitch as the phone files write it: "c4", "f4s", "c-1"; "rest" for kRest.
std::string pitchName(int midi);

struct CodeOptions {
  int transpose = 0;         // semitones up (down when negative; at most 1000); rests stay
  bool approximate = false;  // round lengths without a code instead of refusing them
};

struct CodeResult {
  MelodyJob job;                    // complete only when `errors` is empty
  int approximated = 0;             // notes whose length was rounded
  std::vector<MelodyError> errors;  // every refused note, at its place
};

// The note codes of a melody, after transposition. A note outside c3..c6s is an error. A
// note's length without a code is an error, or with `approximate` the nearest length with a
// code (a tie goes to the shorter). A rest of a whole number of thirty-seconds without a code
// becomes several rests, longest first (a dotted whole rest is a whole and a half rest); any
// other rest is an error, or with `approximate` is first rounded to thirty-seconds.
CodeResult toNoteCodes(const Melody& melody, const CodeOptions& options = {});

// ---- Transposition -----------------------------------------------------------------------

// Every note moved `semitones` up (down when negative; at most 1000); rests stay.
Melody transposed(const Melody& melody, int semitones);

// Notes outside c3..c6s.
int64_t outOfRangeNotes(const Melody& melody);

// Every transposition that brings all notes into c3..c6s, best first: whole octaves before
// other sizes, smaller before larger, up before down. Starts with 0 when every note fits;
// empty when the notes span more than c3..c6s.
std::vector<int> rangeTranspositions(const Melody& melody);

// The first of rangeTranspositions, or empty.
std::optional<int> suggestedTransposition(const Melody& melody);

// ---- Writing -----------------------------------------------------------------------------

struct TempoRange {
  int slowest;
  int fastest;
};

// The tempos a format writes so that it reads back the same: kSlowestTempo to kFastestTempo
// for RTTTL and MML; 4 to 7800 for MIDI (microseconds per quarter note in 24 bits, and fine
// enough to tell neighbouring tempos apart).
TempoRange tempoRange(Format format);

// What stops a job from being written: codes that are not note codes (named by their note
// number) and a tempo outside the format's range. Empty when the job can be written.
std::vector<MelodyError> jobProblems(const MelodyJob& job, Format format);

// The writers take a job without problems: a code that is not a note code is left out and
// the tempo is clamped to the format's range. Each job reads back as the same codes and tempo.
//
// "name:d=8,o=5,b=120:c,4e.,p,..." CR LF: the most common duration and octave are the
// defaults; ':' is left out of the name.
std::string formatRtttl(const MelodyJob& job, std::string_view name = "melody");
// "t120 l8 o5" CR LF, then the notes ("cc+8.r<c1...") with CR LF after every 16: the most
// common length is "l"; "<" and ">" move one octave, "o" more.
std::string formatMml(const MelodyJob& job);
// Format 0, one track: Set Tempo, the notes on channel 1, a Marker "rest" where each rest
// starts (so that consecutive rests read back apart), End of Track where the last code ends.
// `division` is the ticks per quarter note, a multiple of 8 (96 or 480 are usual).
std::string formatMidi(const MelodyJob& job, int division = 480);

// The writer of `format`, with its defaults.
std::string formatMelody(Format format, const MelodyJob& job);

// The exchange file as the host editor writes it: Shift_JIS, CR LF after every item: the
// definition path in double quotes, N, the tempo, code 0 (always 0) and codes 1 to N, every
// code as it is (frame::parseExchangeJob reads it back as the same job). Empty
// when the path would not read back as written (a double quote, or a character without a
// Shift_JIS code).
std::optional<std::string> formatExchangeFile(const std::u32string& definitionPath,
                                              const MelodyJob& job);

}  // namespace melody
