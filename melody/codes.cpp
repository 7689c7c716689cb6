/*
 * Turns melody notes into the host's note codes and finds transpositions that fit a melody into
 * c3..c6s. toNoteCodes walks the notes in order, sending rests to addRest and sounding notes to
 * addNote. Both append codes to one job and errors to one result, so a refused note leaves a gap
 * in the codes while the walk goes on. A code is pitch index times frame::kLengthsPerPitch plus
 * length index, and noteCode, isNoteCode and midiOfCode all rely on that split.
 */
#include <algorithm>

#include "frame/key_table.h"
#include "melody/melody.h"
#include "melody/notation.h"

namespace melody {

namespace {

// pitch index = kPitchBase - MIDI number.
constexpr int kPitchBase = kHighestMidi + 1;
// Counts the unused length slots of the last pitch too, so isNoteCode still checks the length part
// on its own.
constexpr int kHighestCode = frame::kPitchCount * frame::kLengthsPerPitch - 1;

// The coded lengths, longest first: a rest is split into these.
constexpr int kLongestFirst[kCodedLengthCount] = {0, 2, 1, 4, 3, 6, 5, 8, 7, 9};

// Moves beyond this take every note out of range anyway; the bound keeps the sums small.
constexpr int kLargestMove = 1000;

bool inRange(int midi) { return midi >= kLowestMidi && midi <= kHighestMidi; }

void refuse(CodeResult& result, const MelodyNote& note, std::string message) {
  result.errors.push_back({note.place, std::move(message)});
}

std::string movedName(int midi, int transpose) {
  std::string name = pitchName(midi);
  if (transpose != 0)
    name += " (" + pitchName(midi - transpose) + " moved " + std::to_string(transpose) + ")";
  return name;
}

void addNote(const MelodyNote& note, int transpose, bool approximate, CodeResult& result) {
  // transpose arrives clamped from toNoteCodes, which keeps this sum small.
  int midi = note.midi + transpose;
  // Range and length are checked one after the other, so a note can add two errors; its code is
  // pushed only when both pass.
  if (midi > kHighestMidi)
    refuse(result, note, movedName(midi, transpose) + " is above c6s, the highest note");
  if (midi < kLowestMidi)
    refuse(result, note, movedName(midi, transpose) + " is below c3, the lowest note");
  std::optional<int> length = lengthIndexOf(note.ticks);
  // The rounding is counted even when the range check above has already refused the note.
  if (!length && approximate) {
    length = nearestLengthIndex(note.ticks, kTicksPerThirtySecond);
    ++result.approximated;
  }
  if (!length)
    refuse(result, note,
           pitchName(note.midi) + ": " + lengthName(note.ticks) + " has no length code");
  if (length && inRange(midi))
    result.job.codes.push_back(*noteCode(midi, *length));
}

void addRest(const MelodyNote& note, bool approximate, CodeResult& result) {
  int64_t ticks = note.ticks;
  if (ticks % kTicksPerThirtySecond != 0) {
    if (!approximate) {
      refuse(result, note, "rest: " + lengthName(ticks) + " has no length code");
      return;
    }
    // To the nearest thirty-second, a tie to the shorter, never to nothing.
    ticks = std::max<int64_t>(1, (ticks + kTicksPerThirtySecond / 2 - 1) / kTicksPerThirtySecond) *
            kTicksPerThirtySecond;
    // The rounding above turns 30 ticks into (30 + 5) / 12 = 2 thirty-seconds, 24 ticks, and 6
    // ticks into 0, raised to 1, so 12 ticks.
    ++result.approximated;
  }
  // kLongestFirst orders kLengthTicks as 384, 288, 192, ... 12, so a 576-tick rest takes 384 then
  // 192, codes 0 and 1; since ticks is a multiple of 12 here, the last pass uses it up.
  for (int index : kLongestFirst) {
    for (; ticks >= kLengthTicks[index]; ticks -= kLengthTicks[index])
      result.job.codes.push_back(static_cast<int16_t>(index));
  }
}

bool fitsRange(const Melody& melody, int semitones) {
  return std::all_of(melody.notes.begin(), melody.notes.end(), [&](const MelodyNote& note) {
    return note.midi == kRest || inRange(note.midi + semitones);
  });
}

}  // namespace

std::optional<int16_t> noteCode(int midi, int lengthIndex) {
  if (lengthIndex < 0 || lengthIndex >= kCodedLengthCount || (midi != kRest && !inRange(midi)))
    return std::nullopt;
  // Pitch index falls as MIDI rises: c4 (60) is 86 - 60 = 26, so noteCode(60, 3) is 26 * 18 + 3 =
  // 471; MIDI 86 would give pitch 0, the rest, which is why inRange stops at 85.
  int pitch = midi == kRest ? 0 : kPitchBase - midi;
  return static_cast<int16_t>(pitch * frame::kLengthsPerPitch + lengthIndex);
}

bool isNoteCode(int code) {
  // Each pitch has length slots past the ten coded lengths; a code there, such as 17, is refused.
  return code >= 0 && code <= kHighestCode &&
         frame::splitNoteCode(code).lengthIndex < kCodedLengthCount;
}

int midiOfCode(int code) {
  int pitch = frame::splitNoteCode(code).pitchIndex;
  return pitch == 0 ? kRest : kPitchBase - pitch;
}

std::string pitchName(int midi) {
  if (midi == kRest)
    return "rest";
  // Only the first letter of the sharp name is kept; a longer name adds an 's' after the octave.
  std::string_view name = sharpName(semitoneOf(midi));
  std::string text(name.substr(0, 1));
  text += std::to_string(octaveOf(midi));
  if (name.size() > 1)
    text += 's';
  return text;
}

CodeResult toNoteCodes(const Melody& melody, const CodeOptions& options) {
  CodeResult result;
  result.job.tempo = melody.tempo;
  // A larger move would take every note out of range anyway, and the clamp bounds the sums in
  // addNote.
  int transpose = std::clamp(options.transpose, -kLargestMove, kLargestMove);
  for (const MelodyNote& note : melody.notes) {
    if (note.midi == kRest)
      addRest(note, options.approximate, result);
    else
      addNote(note, transpose, options.approximate, result);
  }
  return result;
}

Melody transposed(const Melody& melody, int semitones) {
  semitones = std::clamp(semitones, -kLargestMove, kLargestMove);
  Melody moved = melody;
  for (MelodyNote& note : moved.notes)
    if (note.midi != kRest)
      note.midi += semitones;
  return moved;
}

int64_t outOfRangeNotes(const Melody& melody) {
  return std::count_if(melody.notes.begin(), melody.notes.end(), [](const MelodyNote& note) {
    return note.midi != kRest && !inRange(note.midi);
  });
}

std::vector<int> rangeTranspositions(const Melody& melody) {
  constexpr int kSpan = kHighestMidi - kLowestMidi;
  constexpr int kOctave = 12;
  std::vector<int> candidates;
  candidates.push_back(0);
  // Candidates are listed in order of preference, 0, then each octave up before down, then the
  // other sizes from 1 up, so the first fitting one is the suggestion; with kSpan 37 the octaves
  // stop at 36 and no size repeats.
  for (int size = kOctave; size <= kSpan; size += kOctave)
    candidates.insert(candidates.end(), {size, -size});
  for (int size = 1; size <= kSpan; ++size)
    if (size % kOctave != 0)
      candidates.insert(candidates.end(), {size, -size});
  std::vector<int> fitting;
  // A melody of rests alone fits every candidate, so its list starts with 0.
  for (int semitones : candidates)
    if (fitsRange(melody, semitones))
      fitting.push_back(semitones);
  return fitting;
}

std::optional<int> suggestedTransposition(const Melody& melody) {
  std::vector<int> fitting = rangeTranspositions(melody);
  if (fitting.empty())
    return std::nullopt;
  return fitting.front();
}

}  // namespace melody
