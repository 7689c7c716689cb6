#pragma once

#include <string_view>

namespace cellular {

// The second character of a key text, to meet the previous digit key; empty for a shorter
// text.
std::u32string_view secondChar(std::u32string_view keyText);

// The digit of the last bracketed digit key, empty for none: searches for "[" from positions
// 1, 5, 9, ... of the key text, whatever each search found, and stops at the first search that
// finds none.
std::u32string_view lastDigitKey(std::u32string_view keyText);

}  // namespace cellular
