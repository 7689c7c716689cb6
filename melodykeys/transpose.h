#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "melody/melody.h"

// The transposition that `--transpose auto` chooses.
namespace melodykeys {

// How many notes of `melody` land in another octave (the digit of their note name) when moved
// `semitones`.
int64_t octaveChanges(const melody::Melody& melody, int semitones);

// The smallest transposition that brings every note into c3..c6s and for which `fits` holds:
// 0 first, then sizes 1, 2, ... in both directions, among the moves that bring every note into
// range. When both directions of a size fit, the one that keeps more notes in their octave
// wins, and then the move up (keyfit's rule, so that a melody in range gets keyfit's choice).
// Empty when none fits.
std::optional<int> smallestFit(const melody::Melody& melody, const std::function<bool(int)>& fits);

}  // namespace melodykeys
