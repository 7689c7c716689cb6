/*
 * Chooses the transposition for automatic mode. smallestFit limits keyfit::smallestMove to moves
 * that bring every note into range and satisfy the caller's predicate, and it breaks ties between
 * directions with octaveChanges.
 */
#include "melodykeys/transpose.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "keyfit/transpose.h"
#include "melody/notation.h"

namespace melodykeys {

int64_t octaveChanges(const melody::Melody& melody, int semitones) {
  return std::count_if(
      melody.notes.begin(), melody.notes.end(), [&](const melody::MelodyNote& note) {
        // Rests are skipped. Octaves follow note names, so 59 (b3) up one semitone counts as a
        // change.
        return note.midi != melody::kRest &&
               melody::octaveOf(note.midi + semitones) != melody::octaveOf(note.midi);
      });
}

std::optional<int> smallestFit(const melody::Melody& melody, const std::function<bool(int)>& fits) {
  const std::vector<int> inRange = melody::rangeTranspositions(melody);
  // The furthest in-range move bounds the search. If no move brings the melody into range, this
  // stays 0, and fitting refuses even 0.
  int largest = 0;
  for (int semitones : inRange)
    largest = std::max(largest, std::abs(semitones));
  auto fitting = [&](int semitones) {
    return std::find(inRange.begin(), inRange.end(), semitones) != inRange.end() && fits(semitones);
  };
  return keyfit::smallestMove(0, largest, fitting,
                              [&](int semitones) { return octaveChanges(melody, semitones); });
}

}  // namespace melodykeys
