/*
 * Reads a subset of MML text into a Melody and writes a MelodyJob back as MML. parseMml strips an
 * optional "MML@" wrapper, then reads command after command; readCommand sends note letters to
 * readTiedNotes and other letters through the kCommands table. Every command shares one MmlState
 * holding the octave and the default length. Errors go to the scanner and reading goes on, so one
 * pass lists them all. formatMml picks the most common length as the "l" default and the first
 * pitched note's octave, and MmlWriter then moves the octave only when a note needs it.
 */
#include <algorithm>
#include <string>

#include "frame/key_table.h"
#include "melody/melody.h"
#include "melody/notation.h"
#include "melody/text_scanner.h"

// MML: "t120 o4 l4 c d e8 f+ > c2. < b-&b-16 r".
namespace melody {

namespace {

// Octaves stay within 0 to kHighestOctave through "o", "<" and ">".
constexpr int kHighestOctave = 9;
// Longer ties are refused, so that no sum of lengths overflows.
constexpr int64_t kLongestTie = int64_t{10000} * kTicksPerWhole;
// formatMml ends a line after every sixteenth note and after the last one.
constexpr int kNotesPerLine = 16;

// The starting values give "a" MIDI 69 and a quarter length.
struct MmlState {
  int octave = 4;
  WrittenLength length{4, false};
};

std::string quoted(char c) { return std::string("\"") + c + "\""; }

// Both "r" and "p" are rests: readNote leaves kRest for any letter without a semitone.
bool isNoteLetter(char c) { return letterSemitone(c) || c == 'r' || c == 'p'; }

// A length: a number and a dot; without a number, the default length (a dot after it makes
// the default dotted). Empty, with an error, for a number that is not a length.
std::optional<int> readLength(TextScanner& s, const MmlState& state, char command) {
  s.skipBlanks();
  Place at = s.place();
  std::optional<int64_t> number = s.number();
  s.skipBlanks();
  // The dot is read even without a number, so with "l8" the text "e." gives 48 * 3 / 2 = 72; a dot
  // on a dotted default adds nothing.
  bool dotted = s.take('.');
  std::optional<int> ticks = number
                                 ? writtenTicks(*number, dotted)
                                 : writtenTicks(state.length.number, dotted || state.length.dotted);
  if (!ticks)
    s.error(at, "expected a length after " + quoted(command) + ": " + std::string(kWrittenNumbers) +
                    ", found \"" + std::to_string(*number) + "\"");
  return ticks;
}

std::optional<MelodyNote> readNote(TextScanner& s, const MmlState& state, char letter, Place at) {
  int midi = kRest;
  if (std::optional<int> semitone = letterSemitone(letter)) {
    s.skipBlanks();
    // "c-" in octave 4 gives midiOf(4, -1) = 59 and "b+" gives 72, so accidentals may cross the
    // octave's ends.
    int accidental = s.take('+') || s.take('#') ? 1 : s.take('-') ? -1 : 0;
    midi = midiOf(state.octave, *semitone + accidental);
  }
  // When the length fails, the whole note is dropped.
  std::optional<int> ticks = readLength(s, state, letter);
  if (!ticks)
    return std::nullopt;
  return MelodyNote{midi, *ticks, at};
}

// On either error the note keeps its length. Rests tie with rests, so "r4&r8" gives one rest of
// 144 ticks.
void tie(TextScanner& s, MelodyNote& note, const MelodyNote& tied) {
  if (tied.midi != note.midi)
    return s.error(tied.place, "\"&\" ties notes of one pitch, not " + pitchName(note.midi) +
                                   " and " + pitchName(tied.midi));
  if (note.ticks + tied.ticks > kLongestTie)
    return s.error(tied.place, "a tie longer than 10000 whole notes");
  note.ticks += tied.ticks;
}

// Each "&" must be followed by a note letter. A tied note reads its own length with the same state
// and adds its ticks to the first note, which keeps its own place. Tied notes are still read when
// the first note failed, so their text is used up and their errors are listed; nothing is stored
// then.
void readTiedNotes(TextScanner& s, MmlState& state, Melody& melody, char letter, Place at) {
  std::optional<MelodyNote> note = readNote(s, state, letter, at);
  for (s.skipBlanks(); s.take('&'); s.skipBlanks()) {
    s.skipBlanks();
    Place tiedAt = s.place();
    char tiedLetter = s.peek();
    if (!isNoteLetter(tiedLetter)) {
      s.error(tiedAt, "expected a note after \"&\", found " + s.found());
      // The byte after "&" is left in place and is read next as a command.
      break;
    }
    s.advance();
    std::optional<MelodyNote> tied = readNote(s, state, tiedLetter, tiedAt);
    if (note && tied)
      tie(s, *note, *tied);
  }
  if (note)
    melody.notes.push_back(*note);
}

// Out of range, the melody's tempo stays as it was, and the error points at "t".
void setTempo(TextScanner& s, MmlState&, Melody& melody, Place at) {
  s.skipBlanks();
  std::optional<int64_t> tempo = s.number();
  if (!tempo || *tempo < kSlowestTempo || *tempo > kFastestTempo)
    return s.error(at, "expected a tempo 1 to 999999 after \"t\"");
  melody.tempo = static_cast<int>(*tempo);
}

void setOctave(TextScanner& s, MmlState& state, Melody&, Place at) {
  s.skipBlanks();
  std::optional<int64_t> octave = s.number();
  if (!octave || *octave > kHighestOctave)
    return s.error(at, "expected an octave 0 to 9 after \"o\"");
  state.octave = static_cast<int>(*octave);
}

// A number that is present but not a length is reported at the number, so "l5" marks the "5"; a
// missing number is reported at "l".
void setLength(TextScanner& s, MmlState& state, Melody&, Place at) {
  s.skipBlanks();
  Place numberAt = s.place();
  std::optional<int64_t> number = s.number();
  s.skipBlanks();
  bool dotted = s.take('.');
  if (!number || !writtenTicks(*number, dotted))
    return s.error(number ? numberAt : at,
                   "expected a length after \"l\": " + std::string(kWrittenNumbers));
  state.length = {static_cast<int>(*number), dotted};
}

void octaveDown(TextScanner& s, MmlState& state, Melody&, Place at) {
  if (state.octave == 0)
    return s.error(at, "\"<\" goes below octave 0");
  --state.octave;
}

void octaveUp(TextScanner& s, MmlState& state, Melody&, Place at) {
  if (state.octave == kHighestOctave)
    return s.error(at, "\">\" goes above octave 9");
  ++state.octave;
}

// Volume, gate time and instrument: read and left alone.
void skipNumber(TextScanner& s, MmlState&, Melody&, Place) {
  s.skipBlanks();
  s.number();
}

// "mn", "ml", "ms": the articulations, left alone.
void skipArticulation(TextScanner& s, MmlState&, Melody&, Place at) {
  // Only the second letter is taken, so after "mx" the "x" is then reported as unexpected.
  if (!s.take('n') && !s.take('l') && !s.take('s'))
    s.error(at, "expected \"mn\", \"ml\" or \"ms\"");
}

struct Command {
  char letter;
  void (*read)(TextScanner&, MmlState&, Melody&, Place);
};

constexpr Command kCommands[] = {{'t', setTempo},   {'o', setOctave},  {'l', setLength},
                                 {'<', octaveDown}, {'>', octaveUp},   {'v', skipNumber},
                                 {'q', skipNumber}, {'@', skipNumber}, {'m', skipArticulation}};

void readCommand(TextScanner& s, MmlState& state, Melody& melody) {
  Place at = s.place();
  // The message names the byte as it stands in the text, while the tables match the letter that
  // peek returns.
  char written = s.text()[s.position()];
  char letter = s.peek();
  s.advance();
  if (isNoteLetter(letter))
    return readTiedNotes(s, state, melody, letter, at);
  for (const Command& command : kCommands)
    if (command.letter == letter)
      return command.read(s, state, melody, at);
  s.error(at, "unexpected " + byteName(written));
}

// "MML@melody,other parts;": only the melody is read.
void unwrap(TextScanner& s) {
  constexpr std::string_view kWrapper = "mml@";
  s.skipBlanks();
  std::string_view rest = s.text().substr(s.position());
  // Text without the wrapper is left untouched and read whole.
  for (size_t i = 0; i < kWrapper.size(); ++i)
    if (i >= rest.size() || asciiLower(rest[i]) != kWrapper[i])
      return;
  for (size_t i = 0; i < kWrapper.size(); ++i)
    s.advance();
  // Reading stops at the first "," or ";" after the wrapper, or at the end of the text when
  // neither comes.
  s.endAt(std::min(s.text().find_first_of(",;", s.position()), s.text().size()));
}

// Index 4 gives "4.", index 9 gives "32".
std::string lengthText(int lengthIndex) {
  WrittenLength length = kWrittenLengths[lengthIndex];
  return std::to_string(length.number) + (length.dotted ? "." : "");
}

// From 4 to 6 this gives "o6"; a single step uses "<" or ">", and the same octave writes nothing.
std::string octaveMove(int from, int to) {
  if (to == from + 1)
    return ">";
  if (to == from - 1)
    return "<";
  return to == from ? "" : "o" + std::to_string(to);
}

// octave is the octave in effect in the text written so far; a length equal to defaultLength is
// left out.
struct MmlWriter {
  int defaultLength;
  int octave;
  std::string text;

  void note(int code) {
    int midi = midiOfCode(code);
    // Rests leave the octave alone.
    if (midi == kRest) {
      text += 'r';
    } else {
      text += octaveMove(octave, octaveOf(midi));
      octave = octaveOf(midi);
      // Black keys are always written as sharps, "c#" as "c+".
      std::string_view name = sharpName(semitoneOf(midi));
      text += name[0];
      if (name.size() > 1)
        text += '+';
    }
    int length = frame::splitNoteCode(code).lengthIndex;
    if (length != defaultLength)
      text += lengthText(length);
  }
};

}  // namespace

// When no "t" command appears, the tempo stays at the Melody's default, which is 120 in the tests.
ReadResult parseMml(std::string_view text) {
  ReadResult result;
  TextScanner s(text, result.errors);
  MmlState state;
  unwrap(s);
  for (s.skipBlanks(); !s.atEnd(); s.skipBlanks())
    readCommand(s, state, result.melody);
  return result;
}

std::string formatMml(const MelodyJob& job) {
  std::vector<int16_t> codes;
  std::vector<int> lengths, octaves;
  for (int16_t code : job.codes) {
    if (!isNoteCode(code))
      continue;
    codes.push_back(code);
    lengths.push_back(frame::splitNoteCode(code).lengthIndex);
    // Rests do not take part in choosing the starting octave.
    if (midiOfCode(code) != kRest)
      octaves.push_back(octaveOf(midiOfCode(code)));
  }
  // On a tie the smallest length index becomes the default, and frame::kQuarter is used when there
  // are no notes. Starting at the first pitched note's octave means that note needs no move;
  // octave 4 is used when there are only rests.
  MmlWriter writer{mostCommon(lengths, frame::kQuarter), octaves.empty() ? 4 : octaves.front(), ""};
  // The tempo is clamped to the range setTempo accepts, so the output can be read back.
  writer.text = "t" + std::to_string(std::clamp(job.tempo, kSlowestTempo, kFastestTempo)) + " l" +
                lengthText(writer.defaultLength) + " o" + std::to_string(writer.octave) + "\r\n";
  for (size_t i = 0; i < codes.size(); ++i) {
    writer.note(codes[i]);
    if ((i + 1) % kNotesPerLine == 0 || i + 1 == codes.size())
      writer.text += "\r\n";
  }
  return writer.text;
}

}  // namespace melody
