#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace frame {

// A number text is: optional blanks, an optional sign, digits with an optional "." fraction
// (at least one digit in all), optional blanks. Nothing else is a number.

// The parts of a number text, as views into it; empty when the text is not a number.
struct NumberText {
  bool negative = false;
  std::u32string_view whole;     // the digits before the point
  std::u32string_view fraction;  // the digits after it
};
std::optional<NumberText> splitNumber(std::u32string_view text);

// The number rounded to the nearest whole number, a half going to the even neighbour.
// Empty when the text is not a number. Magnitudes beyond 10^18 come out as +-10^18, which
// is outside every range a caller asks for.
std::optional<int64_t> roundedNumber(std::u32string_view text);

// The number as a double (infinite beyond its range); empty when the text is not a number.
std::optional<double> numberValue(std::u32string_view text);

// The rounded number in [low, high]; throws type mismatch when the text is not a number and
// overflow outside the range.
int64_t wholeNumberOrFail(std::u32string_view text, int64_t low, int64_t high);
int16_t int16OrFail(std::u32string_view text);

// The number as a double; throws type mismatch when the text is not a number and overflow
// when it is beyond the range of a double.
double numberOrFail(std::u32string_view text);

}  // namespace frame
