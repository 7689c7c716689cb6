#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/phone_file.h"
#include "frame/profile.h"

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

// "tempostep(0)" to "tempostep(9)" of section "テンポ"; a handset reads the first few of them.
inline constexpr std::u32string_view kTempoStepNames[] = {
    U"tempostep(0)", U"tempostep(1)", U"tempostep(2)", U"tempostep(3)", U"tempostep(4)",
    U"tempostep(5)", U"tempostep(6)", U"tempostep(7)", U"tempostep(8)", U"tempostep(9)"};
inline constexpr auto kTempoStepKeys =
    frame::keySeries(frame::kTempoSection, kTempoStepNames, frame::kMissingKeyText,
                     frame::ValueForm::kLeadingNumber);

// The first `count` of kTempoStepKeys, as a handset's list of keys.
template <size_t count>
constexpr std::array<frame::ProfileKey, count> firstTempoStepKeys() {
  std::array<frame::ProfileKey, count> keys{};
  for (size_t i = 0; i < count; ++i)
    keys[i] = kTempoStepKeys[i];
  return keys;
}

// Reads `keys` (tempo step keys) in their order; a missing key counts as 0.
TempoSteps readTempoSteps(const frame::Profile& profile, std::span<const frame::ProfileKey> keys,
                          int bufferLength);

// The lowest index whose value reaches `tempo`; the last index when none does.
int selectTempoStep(const TempoSteps& steps, int tempo);

// A step value in plain decimal: at most 15 significant digits, no trailing zeros, no point
// for whole numbers and never an exponent (120, 112.5, 0.000001, 1e20 in 21 digits).
std::u32string stepValueText(double value);

}  // namespace phs
