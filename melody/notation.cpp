/*
 * Converts between written lengths, meaning 1/n of a whole, dotted or not, and ticks or coded
 * length indices. It also converts MIDI numbers to octaves and semitones and names lengths and
 * bytes for messages. Each lookup is a linear scan of a small table. The octave helpers use floor
 * division, so transposed notes below MIDI 0 still split into an octave and a semitone from 0 to
 * 11.
 */
#include "melody/notation.h"

#include <cstdlib>
#include <map>
#include <numeric>

namespace melody {

namespace {

struct NamedLength {
  int number;
  std::string_view name;
};

// lengthName takes the first match, trying the plain length before the dotted one for each entry.
constexpr NamedLength kNamedLengths[] = {{1, "whole"},
                                         {2, "half"},
                                         {4, "quarter"},
                                         {8, "eighth"},
                                         {16, "sixteenth"},
                                         {32, "thirty-second"},
                                         {64, "sixty-fourth"},
                                         {3, "triplet half"},
                                         {6, "triplet quarter"},
                                         {12, "triplet eighth"},
                                         {24, "triplet sixteenth"},
                                         {48, "triplet thirty-second"}};

constexpr std::string_view kSharpNames[12] = {"c",  "c#", "d",  "d#", "e",  "f",
                                              "f#", "g",  "g#", "a",  "a#", "b"};

constexpr int kSemitonesPerOctave = 12;

}  // namespace

std::optional<int> writtenTicks(int64_t number, bool dotted) {
  for (const NamedLength& length : kNamedLengths) {
    if (length.number == number) {
      int ticks = kTicksPerWhole / length.number;
      // Ticks are truncated before dotting: a dotted quarter is kTicksPerWhole / 4 * 3 / 2.
      return dotted ? ticks * 3 / 2 : ticks;
    }
  }
  return std::nullopt;
}

std::optional<int> lengthIndexOf(int64_t ticks) {
  for (int index = 0; index < kCodedLengthCount; ++index)
    if (kLengthTicks[index] == ticks)
      return index;
  return std::nullopt;
}

// With perThirtySecond 10 and amount 25, the sixteenth (20) and the dotted sixteenth (30) are both
// 5 away, and the sixteenth wins as the shorter.
int nearestLengthIndex(int64_t amount, int64_t perThirtySecond) {
  int best = 0;
  // Starting at INT64_MAX means the first index is always taken.
  int64_t bestDistance = INT64_MAX;
  for (int index = 0; index < kCodedLengthCount; ++index) {
    int64_t target = kLengthTicks[index] / kTicksPerThirtySecond * perThirtySecond;
    int64_t distance = std::llabs(amount - target);
    bool shorter = kLengthTicks[index] < kLengthTicks[best];
    if (distance < bestDistance || (distance == bestDistance && shorter)) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

std::string lengthName(int64_t ticks) {
  for (const NamedLength& length : kNamedLengths) {
    if (writtenTicks(length.number, false) == ticks)
      return "a " + std::string(length.name);
    if (writtenTicks(length.number, true) == ticks)
      return "a dotted " + std::string(length.name);
  }
  // Lengths with no name are reduced by the gcd: five quarters give "5/4 of a whole note", and
  // three wholes give "3 whole notes".
  int64_t divisor = std::gcd(ticks, int64_t{kTicksPerWhole});
  std::string wholes = std::to_string(ticks / divisor);
  if (divisor == kTicksPerWhole)
    return wholes + " whole notes";
  return wholes + "/" + std::to_string(kTicksPerWhole / divisor) + " of a whole note";
}

std::optional<int> letterSemitone(char letter) {
  // The blanks put each letter at its semitone, with "e" at 4 and "f" at 5; the space check stops
  // ' ' from matching a blank.
  constexpr std::string_view kLetters = "c d ef g a b";
  size_t at = kLetters.find(letter);
  if (letter == ' ' || at == std::string_view::npos)
    return std::nullopt;
  return static_cast<int>(at);
}

int octaveOf(int midi) {
  // Floor division: a transposed note may lie below MIDI 0.
  int shifted = midi < 0 ? midi - (kSemitonesPerOctave - 1) : midi;
  return shifted / kSemitonesPerOctave - 1;
}

int semitoneOf(int midi) { return midi - (octaveOf(midi) + 1) * kSemitonesPerOctave; }

int midiOf(int octave, int semitone) { return (octave + 1) * kSemitonesPerOctave + semitone; }

// semitone must be 0 to 11; it is used as an index without a check.
std::string_view sharpName(int semitone) { return kSharpNames[semitone]; }

int mostCommon(const std::vector<int>& values, int fallback) {
  std::map<int, int> counts;
  for (int value : values)
    ++counts[value];
  int best = fallback;
  int bestCount = 0;
  // The map walks values in ascending order and only a strictly greater count replaces the best,
  // so the smallest value wins a tie.
  for (auto [value, count] : counts) {
    if (count > bestCount) {
      best = value;
      bestCount = count;
    }
  }
  return best;
}

std::string byteName(char c) {
  // A plain char may be signed, so bytes from 0x80 up fail this test and are shown in hex.
  if (c > ' ' && c < 0x7F)
    return std::string("\"") + c + "\"";
  constexpr char kDigits[] = "0123456789ABCDEF";
  auto byte = static_cast<unsigned char>(c);
  return std::string("byte 0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

}  // namespace melody
