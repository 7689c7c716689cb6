/*
 * Transposes melodies held as int16 note codes and finds the smallest shift that makes a melody
 * pass a caller's test. frame::splitNoteCode gives each code a pitch and length index; pitch index
 * 1 is the highest and larger indexes lie lower, so a move up subtracts. smallestFit tries sizes
 * from 1 upward through smallestMove, testing each direction by transposing and then calling the
 * caller's predicate, and settles a tie by octaveChanges.
 */
#include "keyfit/transpose.h"

#include "frame/key_table.h"

namespace keyfit {

namespace {

constexpr int kHighestPitch = 1;
constexpr int kLowestPitch = frame::kPitchCount - 1;

// Codes outside these ranges, such as a negative length index or pitch index 0, pass through
// unchanged.
bool isMovable(frame::NoteParts note) {
  return note.pitchIndex >= kHighestPitch && note.pitchIndex <= kLowestPitch &&
         note.lengthIndex >= 0;
}

// The octave digit of a pitch's note name: c6s and c6 are in 6, b5 to c5 in 5, and so on.
int octaveOf(int pitchIndex) { return static_cast<int>(frame::pitchName(pitchIndex)[1] - U'0'); }

bool fitsMoved(const std::vector<int16_t>& codes, int semitones,
               const std::function<bool(const std::vector<int16_t>&)>& fits) {
  std::optional<std::vector<int16_t>> moved = transposed(codes, semitones);
  return moved && fits(*moved);
}

}  // namespace

// One note pushed out of range empties the whole result: a note at index 2 moved up 2 would reach
// 0.
std::optional<std::vector<int16_t>> transposed(const std::vector<int16_t>& codes, int semitones) {
  std::vector<int16_t> moved;
  moved.reserve(codes.size());
  for (int16_t code : codes) {
    frame::NoteParts note = frame::splitNoteCode(code);
    if (!isMovable(note)) {
      moved.push_back(code);
      continue;
    }
    int pitch = note.pitchIndex - semitones;
    if (pitch < kHighestPitch || pitch > kLowestPitch)
      return std::nullopt;
    // Rebuilds the code from the new pitch with the same length index.
    moved.push_back(static_cast<int16_t>(pitch * frame::kLengthsPerPitch + note.lengthIndex));
  }
  return moved;
}

int64_t octaveChanges(const std::vector<int16_t>& codes, int semitones) {
  int64_t changes = 0;
  for (int16_t code : codes) {
    frame::NoteParts note = frame::splitNoteCode(code);
    // Notes a move would push out of range are not counted; smallestMove asks only for moves that
    // fit.
    int pitch = note.pitchIndex - semitones;
    if (isMovable(note) && pitch >= kHighestPitch && pitch <= kLowestPitch &&
        octaveOf(pitch) != octaveOf(note.pitchIndex))
      ++changes;
  }
  return changes;
}

std::optional<int> smallestMove(int first, int largest, const std::function<bool(int)>& fits,
                                const std::function<int64_t(int)>& octaveChanges) {
  for (int size = first; size <= largest; ++size) {
    bool up = fits(size);
    // Size 0 has one direction only, so it is tested once.
    bool down = size > 0 && fits(-size);
    if (up && down)
      return octaveChanges(-size) < octaveChanges(size) ? -size : size;
    if (up || down)
      return up ? size : -size;
  }
  return std::nullopt;
}

std::optional<int> smallestFit(const std::vector<int16_t>& codes,
                               const std::function<bool(const std::vector<int16_t>&)>& fits) {
  return smallestMove(
      1, kLargestTransposition, [&](int semitones) { return fitsMoved(codes, semitones, fits); },
      [&](int semitones) { return octaveChanges(codes, semitones); });
}

}  // namespace keyfit
