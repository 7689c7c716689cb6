#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace phs {

// The tempo values a handset offers, as its phone definition file lists them in section
// "テンポ", keys "tempostep(0)", "tempostep(1)", ... Not necessarily in ascending order.
struct TempoSteps {
  std::vector<double> values;
};

// The number at the start of `text`: an optional sign, digits with an optional "." fraction
// and an optional exponent ("e" or "E", optional sign, digits). Blanks and tabs anywhere are
// left out ("1 2 0" is 120); reading stops at the first character that cannot continue the
// number, and a text without a number at its start ("non", "") gives 0. Throws overflow when
// the number is beyond the range of a double.
double leadingNumber(std::u32string_view text);

// Reads "tempostep(0)" to "tempostep(count - 1)" in that order; a missing key counts as 0.
TempoSteps readTempoSteps(const std::u32string& definitionPath, int count, int bufferLength);

// The lowest index whose value reaches `tempo`; the last index when none does.
int selectTempoStep(const TempoSteps& steps, int tempo);

// A step value in plain decimal: at most 15 significant digits, no trailing zeros, no point
// for whole numbers and never an exponent (120, 112.5, 0.000001, 1e20 in 21 digits).
std::u32string stepValueText(double value);

}  // namespace phs
