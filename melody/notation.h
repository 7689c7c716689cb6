#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "melody/melody.h"

// How the formats write lengths and pitches, shared by the readers and writers.
namespace melody {

// A length written as a fraction 1/number of a whole note, dotted or not: 1, 2, 4, 8, 16, 32,
// 64, and the triplets 3, 6, 12, 24, 48. Empty for any other number.
std::optional<int> writtenTicks(int64_t number, bool dotted);
inline constexpr std::string_view kWrittenNumbers =
    "1, 2, 4, 8, 16, 32 or 64 (triplets 3, 6, 12, 24, 48)";

// How the ten coded lengths are written: the number and a dot.
struct WrittenLength {
  int number;
  bool dotted;
};
inline constexpr WrittenLength kWrittenLengths[kCodedLengthCount] = {
    {1, false}, {2, false}, {2, true},   {4, false}, {4, true},
    {8, false}, {8, true},  {16, false}, {16, true}, {32, false}};

// The length index of exactly `ticks`, or empty.
std::optional<int> lengthIndexOf(int64_t ticks);

// The length index nearest to `amount`, counted in units of which a thirty-second holds
// `perThirtySecond`; a tie goes to the shorter length.
int nearestLengthIndex(int64_t amount, int64_t perThirtySecond);

// "a dotted whole", "a triplet eighth", "5/4 of a whole note": for messages.
std::string lengthName(int64_t ticks);

// The semitone of a note letter above c (c 0 ... b 11); empty for other letters.
std::optional<int> letterSemitone(char letter);

// The octave of a MIDI number as the phone files count it (60, c4, is in octave 4), and its
// semitone above the octave's c.
int octaveOf(int midi);
int semitoneOf(int midi);
// The MIDI number of a semitone (0 to 11, or one beyond either end) in an octave.
int midiOf(int octave, int semitone);

// "c", "c#", "d", ... "b": the letter and sharp of a semitone.
std::string_view sharpName(int semitone);

// The value that occurs most often in `values`, the smallest on a tie; `fallback` when empty.
int mostCommon(const std::vector<int>& values, int fallback);

// A byte for a message: "\"x\"" when it is printable ASCII, else "byte 0x8A".
std::string byteName(char c);

}  // namespace melody
