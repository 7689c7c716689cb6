#pragma once

#include <string_view>

#include "cellular/pattern.h"

namespace cellular {

// The move key goes in front of a key text whose second character is the previous digit key
// (two empty texts count as equal).
bool repeatsPreviousDigit(const PatternState& state, std::u32string_view keyText);

// The digit of the last bracketed digit key, empty for none: searches for "[" from positions
// 1, 5, 9, ... of the key text, whatever each search found, and stops at the first search that
// finds none.
std::u32string_view lastDigitKey(std::u32string_view keyText);

}  // namespace cellular
