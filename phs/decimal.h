#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace phs {

// Significant digits every Decimal result keeps; longer results are rounded to this many,
// a half going to the even neighbour.
inline constexpr int kDecimalDigits = 28;

// An exact decimal number: digits × 10^exponent. Durations of the tempo settings are held this
// way so that a step such as 0.05 stays exactly 0.05.
struct Decimal {
  bool negative = false;  // never set for zero
  std::string digits;     // '0' to '9', no leading or trailing zeros; empty for zero
  int exponent = 0;
};

// Reads the number form the profile values use: optional blanks, an optional sign, digits with
// an optional "." fraction (at least one digit in all), optional blanks. Empty when the text
// is not a number.
std::optional<Decimal> parseDecimal(std::u32string_view text);

// parseDecimal, throwing type mismatch when the text is not a number.
Decimal decimalOrFail(std::u32string_view text);

Decimal operator-(const Decimal& a, const Decimal& b);
Decimal operator*(const Decimal& a, int32_t factor);
// Throws division by zero for a divisor of 0.
Decimal operator/(const Decimal& a, int32_t divisor);

bool operator==(const Decimal& a, const Decimal& b);
// Negative, zero or positive as a is below, equal to or above b.
int compare(const Decimal& a, const Decimal& b);

// Compares with a double at the double's own precision: values that agree in their first 15
// significant digits count as equal, so 3 × 0.05 equals the double nearest 0.15.
int compareWithDouble(const Decimal& a, double b);

// Plain notation without exponent: "-0.05", "120", "0".
std::string decimalString(const Decimal& a);

}  // namespace phs
