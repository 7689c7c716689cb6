/*
 * Reads and writes RTTTL text: a name, a colon, comma-separated defaults, a colon, then
 * comma-separated notes. parseRtttl skips the name, and readDefaults fills a Defaults that every
 * later note falls back on. readNotes then turns each note into a MelodyNote with its MIDI number,
 * ticks and place. All reading goes through one TextScanner, which lowers letters, keeps line and
 * column and collects errors; after an error the readers skip to the next ',' or ':' and go on.
 * formatRtttl picks the most common length and octave as the defaults, so noteText can leave them
 * out.
 */
#include <algorithm>
#include <string>

#include "frame/key_table.h"
#include "melody/melody.h"
#include "melody/notation.h"
#include "melody/text_scanner.h"

// RTTTL: "name:d=4,o=6,b=63:8c5,4e#.5,p,h".
namespace melody {

namespace {

constexpr int kHighestOctave = 9;

struct Defaults {
  // The tests read "1p" as 384 ticks, so this default is 96.
  int ticks = kTicksPerWhole / 4;  // d=4
  int octave = 6;
  int tempo = 63;
};

std::string keyOf(TextScanner& s) {
  std::string key;
  // peek lowers letters, so "D" reads as the key d.
  while (s.peek() >= 'a' && s.peek() <= 'z') {
    key += s.peek();
    s.advance();
  }
  return key;
}

// The value of one default, after "key=".
void readValue(TextScanner& s, const std::string& key, Defaults& defaults) {
  Place at = s.place();
  // The number is read before the key is looked at, so an unknown key followed by a number still
  // moves past it. number never yields a negative value, which is why the octave needs only an
  // upper bound.
  std::optional<int64_t> value = s.number();
  if (key == "d") {
    std::optional<int> ticks = value ? writtenTicks(*value, false) : std::nullopt;
    if (!ticks)
      return s.error(at, "expected a duration " + std::string(kWrittenNumbers) + " after \"d=\"");
    defaults.ticks = *ticks;
  } else if (key == "o") {
    if (!value || *value > kHighestOctave)
      return s.error(at, "expected an octave 0 to 9 after \"o=\"");
    defaults.octave = static_cast<int>(*value);
  } else if (key == "b") {
    if (!value || *value < kSlowestTempo || *value > kFastestTempo)
      return s.error(at, "expected a tempo 1 to 999999 after \"b=\"");
    defaults.tempo = static_cast<int>(*value);
  } else {
    s.skipTo(",:");  // l=, s=, v=, ... are not ours to read
  }
}

void readDefault(TextScanner& s, Defaults& defaults) {
  s.skipBlanks();
  Place at = s.place();
  std::string key = keyOf(s);
  s.skipBlanks();
  // A missing key or '=' skips the rest of this default, so the caller resumes at the next ',' or
  // ':'.
  if (key.empty() || !s.take('=')) {
    s.error(at, "expected a default such as \"d=4\", found " + s.found());
    return s.skipTo(",:");
  }
  s.skipBlanks();
  readValue(s, key, defaults);
}

void readDefaults(TextScanner& s, Defaults& defaults) {
  s.skipBlanks();
  // An empty default list, as in "x::c", keeps every default.
  if (s.take(':'))
    return;
  while (!s.atEnd()) {
    readDefault(s, defaults);
    s.skipBlanks();
    if (s.take(':'))
      return;
    if (s.take(','))
      continue;
    if (s.atEnd())
      break;
    // To recover, the text is skipped to the next separator: a ':' there still ends the defaults,
    // and a ',' starts the next one.
    s.error(s.place(), "expected \",\" or \":\" after a default, found " + s.found());
    s.skipTo(",:");
    if (s.take(':'))
      return;
    s.take(',');
  }
  // Reached only when the text ends before the ':' that opens the notes. For example, "x:d=4"
  // gives this error at column 6, the end.
  s.error(s.place(), "expected \":\" after the defaults");
}

// The duration in front of a note: the default when there is none.
std::optional<int> readDuration(TextScanner& s, const Defaults& defaults) {
  Place at = s.place();
  std::optional<int64_t> number = s.number();
  if (!number)
    return defaults.ticks;
  // A number that is not a written length, such as 5, is an error and returns empty, which tells
  // readNote to drop the note.
  std::optional<int> ticks = writtenTicks(*number, false);
  if (!ticks)
    s.error(at, "\"" + std::to_string(*number) + "\" is not a duration: expected " +
                    std::string(kWrittenNumbers));
  return ticks;
}

// The semitone of the note's letter, or kRest; empty (and an error) for anything else.
std::optional<int> readLetter(TextScanner& s) {
  // h is read as b, so h at octave 4 gives 71, the same as b.
  char letter = s.peek() == 'h' ? 'b' : s.peek();
  std::optional<int> semitone = letterSemitone(letter);
  if (letter != 'p' && !semitone) {
    s.error(s.place(), "expected a note (a to g, h, or p for a rest), found " + s.found());
    return std::nullopt;
  }
  // Advances only on success. On failure the offending byte stays in place, for readNote's skipTo
  // to pass over.
  s.advance();
  return letter == 'p' ? kRest : *semitone;
}

// The rest of a note after its letter: sharp, dot, octave, dot.
MelodyNote readTail(TextScanner& s, int semitone, int ticks, const Defaults& defaults) {
  // '_' counts as a sharp, like '#'. The dot may stand before or after the octave digit; if both
  // are written, the second dot is left for readNotes, which reports it.
  bool sharp = s.take('#') || s.take('_');
  bool dotted = s.take('.');
  int octave = defaults.octave;
  if (s.peek() >= '0' && s.peek() <= '9') {
    octave = s.peek() - '0';
    s.advance();
  }
  if (!dotted)
    dotted = s.take('.');
  // A sharp adds one semitone before midiOf, so e# is f, and b# at octave 4 gives 72, the c above.
  int midi = semitone == kRest ? kRest : midiOf(octave, semitone + (sharp ? 1 : 0));
  // A dot adds half the length: 96 ticks become 144.
  return {midi, dotted ? ticks * 3 / 2 : ticks, {}};
}

void readNote(TextScanner& s, const Defaults& defaults, Melody& melody) {
  Place at = s.place();
  // at marks the start of the duration, so a note's place is its first byte.
  std::optional<int> ticks = readDuration(s, defaults);
  std::optional<int> semitone = ticks ? readLetter(s) : std::nullopt;
  if (!semitone)
    return s.skipTo(",");
  MelodyNote note = readTail(s, *semitone, *ticks, defaults);
  note.place = at;
  melody.notes.push_back(note);
}

void readNotes(TextScanner& s, const Defaults& defaults, Melody& melody) {
  for (;;) {
    s.skipBlanks();
    if (s.atEnd())
      return;
    readNote(s, defaults, melody);
    s.skipBlanks();
    // A comma before the end is allowed, because the loop then finds the end and returns.
    if (s.atEnd() || s.take(','))
      continue;
    s.error(s.place(), "expected \",\" after a note, found " + s.found());
    s.skipTo(",");
    s.take(',');
  }
}

std::string noteText(int code, const WrittenLength& defaultLength, int defaultOctave) {
  // The length number is written only when it differs from the default. Then come the letter and
  // its sharp, the octave only when it differs, and the dot last, a position readTail accepts.
  WrittenLength length = kWrittenLengths[frame::splitNoteCode(code).lengthIndex];
  int midi = midiOfCode(code);
  std::string text;
  // Only the number is compared, so a dotted length whose number is the default is written as just
  // the letter and a dot.
  if (length.number != defaultLength.number)
    text += std::to_string(length.number);
  if (midi == kRest) {
    text += 'p';
  } else {
    text += sharpName(semitoneOf(midi));
    if (octaveOf(midi) != defaultOctave)
      text += std::to_string(octaveOf(midi));
  }
  if (length.dotted)
    text += '.';
  return text;
}

}  // namespace

ReadResult parseRtttl(std::string_view text) {
  ReadResult result;
  TextScanner s(text, result.errors);
  // The name is everything before the first ':', whatever it holds.
  s.skipTo(":");
  if (!s.take(':')) {
    s.error(s.place(), "expected \":\" after the name");
    return result;
  }
  Defaults defaults;
  readDefaults(s, defaults);
  // The tempo is set even when later notes have errors.
  result.melody.tempo = defaults.tempo;
  readNotes(s, defaults, result.melody);
  return result;
}

std::string formatRtttl(const MelodyJob& job, std::string_view name) {
  std::vector<int> numbers, octaves;
  for (int16_t code : job.codes) {
    if (!isNoteCode(code))
      continue;
    numbers.push_back(kWrittenLengths[frame::splitNoteCode(code).lengthIndex].number);
    if (midiOfCode(code) != kRest)
      octaves.push_back(octaveOf(midiOfCode(code)));
  }
  // Only note codes count. Rests add a length but no octave. With no notes at all, the fallbacks 4
  // and 5 become the defaults, as the tests show.
  WrittenLength defaultLength{mostCommon(numbers, 4), false};
  int defaultOctave = mostCommon(octaves, 5);
  std::string text;
  // Colons are dropped from the name, since parseRtttl takes the first ':' as the end of the name:
  // "my:tune" becomes "mytune".
  for (char c : name)
    if (c != ':')
      text += c;
  text += ":d=" + std::to_string(defaultLength.number) + ",o=" + std::to_string(defaultOctave) +
          ",b=" + std::to_string(std::clamp(job.tempo, kSlowestTempo, kFastestTempo)) + ":";
  const char* separator = "";
  for (int16_t code : job.codes) {
    if (!isNoteCode(code))
      continue;
    text += separator + noteText(code, defaultLength, defaultOctave);
    separator = ",";
  }
  // The closing CR LF is read back as blanks by readNotes.
  return text + "\r\n";
}

}  // namespace melody
