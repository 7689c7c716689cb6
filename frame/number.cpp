/*
 * Reads numbers as the exchange file writes them. splitNumber checks the text and splits it into a
 * sign, whole digits and fraction digits. roundedNumber turns those parts into an integer rounded
 * half to even, and numberValue turns them into a double. The OrFail forms throw through fail:
 * type mismatch for text that is no number, and overflow for a value outside the range.
 */
#include "frame/number.h"

#include <charconv>
#include <cmath>
#include <string>

#include "frame/failure.h"

namespace frame {

namespace {

bool isBlank(char32_t c) { return c == U' ' || c == U'\t'; }
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Stands for a magnitude of more than 18 digits; it lies outside the int16 range, so int16OrFail
// fails such text as overflow.
constexpr int64_t kSaturated = 1'000'000'000'000'000'000;

std::string asciiDigits(std::u32string_view digits) {
  return std::string(digits.begin(), digits.end());
}

}  // namespace

std::optional<NumberText> splitNumber(std::u32string_view text) {
  size_t i = 0;
  auto takeDigits = [&] {
    size_t start = i;
    while (i < text.size() && isDigit(text[i]))
      ++i;
    return text.substr(start, i - start);
  };
  NumberText parts;
  while (i < text.size() && isBlank(text[i]))
    ++i;
  if (i < text.size() && (text[i] == U'+' || text[i] == U'-'))
    parts.negative = text[i++] == U'-';
  parts.whole = takeDigits();
  if (i < text.size() && text[i] == U'.') {
    ++i;
    parts.fraction = takeDigits();
  }
  while (i < text.size() && isBlank(text[i]))
    ++i;
  // The text must be used up and must hold a digit: "4-7" stops at the minus, ".5" and "5." pass,
  // and "-" or "." alone do not.
  if (i != text.size() || (parts.whole.empty() && parts.fraction.empty()))
    return std::nullopt;
  return parts;
}

std::optional<int64_t> roundedNumber(std::u32string_view text) {
  std::optional<NumberText> parts = splitNumber(text);
  if (!parts)
    return std::nullopt;
  std::u32string_view digits = parts->whole;
  while (!digits.empty() && digits.front() == U'0')
    digits.remove_prefix(1);
  int64_t magnitude = kSaturated;
  // Eighteen digits always fit in int64; beyond that, the fraction is never looked at.
  if (digits.size() <= 18) {
    magnitude = 0;
    for (char32_t d : digits)
      magnitude = magnitude * 10 + (d - U'0');
    // Decide the rounding on the exact digits, never on a binary approximation.
    std::u32string_view fraction = parts->fraction;
    bool above = !fraction.empty() && fraction[0] > U'5';
    bool half = !fraction.empty() && fraction[0] == U'5';
    if (half && fraction.find_first_not_of(U'0', 1) != std::u32string_view::npos)
      above = true, half = false;
    // Rounding works on the magnitude before the sign is applied, so halves go to even either way:
    // 470.5 gives 470, -2.5 gives -2, and 471.5 gives 472.
    if (above || (half && magnitude % 2 == 1))
      ++magnitude;
  }
  return parts->negative ? -magnitude : magnitude;
}

std::optional<double> numberValue(std::u32string_view text) {
  std::optional<NumberText> parts = splitNumber(text);
  if (!parts)
    return std::nullopt;
  // Zeros on both sides of the point give from_chars digits to read for inputs like ".5" or "5.";
  // the sign is left out and applied after.
  std::string plain = "0" + asciiDigits(parts->whole) + "." + asciiDigits(parts->fraction) + "0";
  double value = 0;
  auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error == std::errc::result_out_of_range)  // beyond the double's range either way
    value = parts->whole.find_first_not_of(U'0') == std::u32string_view::npos ? 0.0 : HUGE_VAL;
  return parts->negative ? -value : value;
}

int64_t wholeNumberOrFail(std::u32string_view text, int64_t low, int64_t high) {
  std::optional<int64_t> value = roundedNumber(text);
  if (!value)
    fail(FailureKind::kTypeMismatch);
  if (*value < low || *value > high)
    fail(FailureKind::kOverflow);
  return *value;
}

int16_t int16OrFail(std::u32string_view text) {
  return static_cast<int16_t>(wholeNumberOrFail(text, INT16_MIN, INT16_MAX));
}

double numberOrFail(std::u32string_view text) {
  std::optional<double> value = numberValue(text);
  if (!value)
    fail(FailureKind::kTypeMismatch);
  if (std::isinf(*value))
    fail(FailureKind::kOverflow);
  return *value;
}

}  // namespace frame
