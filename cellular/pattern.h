#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cellular/cellkeys_d/digit_scan.h"
#include "frame/run.h"

namespace cellular {

// The values these handsets read besides the note keys, in reading order.
inline constexpr std::array<frame::ProfileKey, 2> kPatternKeys = {frame::kMoveKey,
                                                                  frame::kNoteLimitKey};

// What varies between the handsets that type a melody line by line with a move key.
struct PatternRules {
  int bufferLength;        // profile buffer for every value read: 64 or 1024 characters
  int labelWidth;          // 2 or 3 characters
  bool labelByNoteNumber;  // else by the position counter
  // How far a note moves the position counter.
  int64_t (*advance)(int lengthIndex, std::u32string_view keyText);
  int limitOffset;   // the counter may reach noteLimit + limitOffset
  int leastAdvance;  // the least `advance` gives
  // The part of a key text that decides the move key: it goes in front of the key text when
  // this part equals the mark that the lines before left (empty before the first mark).
  std::u32string_view (*moveKeyProbe)(std::u32string_view keyText);
  // The mark a line leaves: null for the last three characters of every line before its line
  // break; else the mark its key text leaves, where empty leaves the previous mark in place.
  std::u32string_view (*keyTextMark)(std::u32string_view keyText);

  bool marksLineEnds() const { return keyTextMark == nullptr; }
};

// The conversion step shared by these handsets: read the move key and the note limit, run
// the finest-length check, then one labelled line per note, failing at a missing key or
// when the counter passes the limit. Made for each handset's rules below, so that what the
// rules fix is fixed in the code.
template <const PatternRules& rules>
std::optional<frame::ConversionFailure> convertByPattern(const frame::StepInput& input,
                                                         frame::ResultText& text,
                                                         frame::RunState& state);

// Ways to move the counter: eighth notes, note slots (dotted notes take two), key presses
// (closing brackets).
int64_t eighthsOf(int lengthIndex, std::u32string_view keyText);
int64_t slotsOf(int lengthIndex, std::u32string_view keyText);
int64_t closingBracketsOf(int lengthIndex, std::u32string_view keyText);

// The first three characters of a key text, to meet the last three of the previous line.
std::u32string_view firstThreeChars(std::u32string_view keyText);

// Lines labelled by the position in eighth notes, two characters wide.
inline constexpr PatternRules kRulesA = {
    .bufferLength = 64,
    .labelWidth = 2,
    .labelByNoteNumber = false,
    .advance = eighthsOf,
    .limitOffset = 1,
    .leastAdvance = 0,
    .moveKeyProbe = firstThreeChars,
    .keyTextMark = nullptr,
};

// Lines labelled by the note number, three characters wide; dotted notes take two slots.
inline constexpr PatternRules kRulesB = {
    .bufferLength = 1024,
    .labelWidth = 3,
    .labelByNoteNumber = true,
    .advance = slotsOf,
    .limitOffset = 1,
    .leastAdvance = 1,
    .moveKeyProbe = firstThreeChars,
    .keyTextMark = nullptr,
};

// Lines labelled by the number of the note's first key press; the limit counts key presses.
inline constexpr PatternRules kRulesC = {
    .bufferLength = 1024,
    .labelWidth = 2,
    .labelByNoteNumber = false,
    .advance = closingBracketsOf,
    .limitOffset = 0,
    .leastAdvance = 0,
    .moveKeyProbe = firstThreeChars,
    .keyTextMark = nullptr,
};

// As kRulesC, with the move key placed by the previous digit key.
inline constexpr PatternRules kRulesD = {
    .bufferLength = 1024,
    .labelWidth = 2,
    .labelByNoteNumber = false,
    .advance = closingBracketsOf,
    .limitOffset = 0,
    .leastAdvance = 0,
    .moveKeyProbe = secondChar,
    .keyTextMark = lastDigitKey,
};

}  // namespace cellular
