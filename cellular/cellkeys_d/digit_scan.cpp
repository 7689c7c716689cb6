#include "cellular/cellkeys_d/digit_scan.h"

namespace cellular {

namespace {

// Key presses are written as a bracketed key label and a blank: "[2] [5]" is four apart.
constexpr size_t kKeyStride = 4;

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

std::u32string_view secondChar(std::u32string_view keyText) {
  return keyText.size() < 2 ? std::u32string_view() : keyText.substr(1, 1);
}

std::u32string_view lastDigitKey(std::u32string_view keyText) {
  std::u32string_view digit;
  for (size_t start = 0; start < keyText.size(); start += kKeyStride) {
    size_t bracket = keyText.find(U'[', start);
    if (bracket == std::u32string_view::npos)
      break;
    if (bracket + 1 < keyText.size() && isDigit(keyText[bracket + 1]))
      digit = keyText.substr(bracket + 1, 1);
  }
  return digit;
}

}  // namespace cellular
