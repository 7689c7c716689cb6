#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Moving a melody by semitones.
namespace keyfit {

// The largest move that can keep a note on the 38 pitches.
inline constexpr int kLargestTransposition = 37;

// `codes` moved `semitones` up (down when negative): a note of pitch index p goes to p -
// semitones, since pitch index 1 is the highest. Rests and codes without a cell stay as they
// are. Empty when a note would leave pitch indexes 1 to 38.
std::optional<std::vector<int16_t>> transposed(const std::vector<int16_t>& codes, int semitones);

// How many notes of `codes` land in another octave (the digit of their note name) when moved.
int64_t octaveChanges(const std::vector<int16_t>& codes, int semitones);

// The smallest size from `first` to `largest` at which `fits(size)` or `fits(-size)` holds.
// When both directions fit, the one with fewer `octaveChanges` wins, and then the move up.
// Empty when none fits.
std::optional<int> smallestMove(int first, int largest, const std::function<bool(int)>& fits,
                                const std::function<int64_t(int)>& octaveChanges);

// The smallest transposition for which `fits` holds, trying 1, 2, ... 37 semitones in both
// directions (smallestMove). When both directions of the smallest size fit, the one that keeps more
// notes in their octave wins, and then the move up. Empty when none fits.
std::optional<int> smallestFit(const std::vector<int16_t>& codes,
                               const std::function<bool(const std::vector<int16_t>&)>& fits);

}  // namespace keyfit
