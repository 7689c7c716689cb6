#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame/run.h"

namespace cellular {

// What the pattern keeps from line to line.
struct PatternState {
  // The last three characters of the previous line, before its line break: in its key text,
  // or in a copy of the whole line when the key text is shorter.
  std::u32string_view previousLineEnd;
  // Empty, or the digit of the last digit key found, in its key text.
  std::u32string_view previousDigitKey;
};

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
  int limitOffset;  // the counter may reach noteLimit + limitOffset
  // Whether the move key goes in front of the key text.
  bool (*takesMoveKey)(const PatternState& state, std::u32string_view keyText);
  // The digit key a line leaves for the next one to compare (empty: the previous one stays);
  // may be null.
  std::u32string_view (*lineDigitKey)(std::u32string_view keyText);
};

// The conversion step shared by these handsets: read the move key and the note limit, run
// the finest-length check, then one labelled line per note, failing at a missing key or
// when the counter passes the limit.
std::optional<frame::ConversionFailure> convertByPattern(const PatternRules& rules,
                                                         const frame::StepInput& input,
                                                         frame::ResultText& text,
                                                         frame::RunState& state);

// Ways to move the counter: eighth notes, note slots (dotted notes take two), key presses
// (closing brackets).
int64_t eighthsOf(int lengthIndex, std::u32string_view keyText);
int64_t slotsOf(int lengthIndex, std::u32string_view keyText);
int64_t closingBracketsOf(int lengthIndex, std::u32string_view keyText);

// The move key goes in front of a key text whose first three characters repeat the last three
// of the previous line (none before the first line).
bool repeatsLineEnd(const PatternState& state, std::u32string_view keyText);

}  // namespace cellular
