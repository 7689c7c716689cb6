/*
 * Reads a handset's tempo step values from its profile and writes them back as text. leadingNumber
 * goes through scanLeadingNumber, which gathers the significant digits and a decimal scale. It
 * then rebuilds a plain "0.digits e scale" string, so std::from_chars does the rounding.
 * readTempoSteps applies leadingNumber to each key in order, selectTempoStep picks from the
 * resulting values, and stepValueText formats one value with 15 significant digits and no
 * exponent.
 */
#include "phs/tempo_steps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "frame/failure.h"
#include "frame/profile.h"
#include "frame/text.h"

namespace phs {

namespace {

bool isBlank(char32_t c) { return c == U' ' || c == U'\t'; }
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Far beyond the decimal exponents a double can reach, small enough never to overflow.
constexpr int64_t kExponentCap = 100'000;

// The number's digits and scale: value = 0.digits × 10^scale.
struct DigitsAndScale {
  bool negative = false;
  std::string digits;  // significant digits only, no leading zeros
  int64_t scale = 0;
};

DigitsAndScale scanLeadingNumber(std::u32string_view text) {
  size_t i = 0;
  // Skips blanks before every look, which is why blanks anywhere inside the number are ignored. At
  // the end it returns U'\0', which stops every loop.
  auto peek = [&]() -> char32_t {
    while (i < text.size() && isBlank(text[i]))
      ++i;
    return i < text.size() ? text[i] : U'\0';
  };
  DigitsAndScale number;
  if (peek() == U'+' || peek() == U'-')
    number.negative = text[i++] == U'-';
  bool anyDigit = false;
  bool inFraction = false;
  // A second '.' ends the loop, so "1.2.3" reads as 1.2.
  for (char32_t c = peek(); isDigit(c) || (c == U'.' && !inFraction); c = peek()) {
    ++i;
    if (c == U'.') {
      inFraction = true;
      continue;
    }
    anyDigit = true;
    // Leading zeros add no digit, and each one after the point lowers the scale: ".05" gives
    // digits "5" with scale -1, that is 0.5 × 10^-1.
    if (number.digits.empty() && c == U'0') {
      number.scale -= inFraction ? 1 : 0;
      continue;
    }
    // Integer digits raise the scale and fraction digits do not: "112.5" gives digits "1125" with
    // scale 3.
    number.digits += static_cast<char>(c);
    number.scale += inFraction ? 0 : 1;
  }
  // An exponent is read only after a digit, so "e5" gives no number. An "e" with no digits after
  // it is consumed but adds 0, so "2e" is 2 and "4ex" is 4.
  if (!anyDigit || (peek() != U'e' && peek() != U'E'))
    return number;
  ++i;
  bool negativeExponent = false;
  if (peek() == U'+' || peek() == U'-')
    negativeExponent = text[i++] == U'-';
  int64_t exponent = 0;
  for (; isDigit(peek()); ++i)
    exponent = std::min(exponent * 10 + (text[i] - U'0'), kExponentCap);
  number.scale += negativeExponent ? -exponent : exponent;
  return number;
}

}  // namespace

double leadingNumber(std::u32string_view text) {
  DigitsAndScale number = scanLeadingNumber(text);
  // No significant digit means 0, even with a huge exponent ("0e999…") and even for "-0". A scale
  // below half the negative cap lies far beneath the smallest double.
  if (number.digits.empty() || number.scale < -kExponentCap / 2)
    return 0;
  if (number.scale > kExponentCap / 2)
    frame::fail(frame::FailureKind::kOverflow);
  // For example, 112.5 becomes "0.1125e3". The sign is left out here and applied at the end.
  std::string plain = "0." + number.digits + "e" + std::to_string(number.scale);
  double value = 0;
  auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // Out of range with a positive scale means too large, as with 1e309. Otherwise the value fell
  // below the smallest double.
  if (error == std::errc::result_out_of_range) {
    if (number.scale > 0)
      frame::fail(frame::FailureKind::kOverflow);
    return 0;  // too small for a double
  }
  return number.negative ? -value : value;
}

TempoSteps readTempoSteps(const frame::Profile& profile, std::span<const frame::ProfileKey> keys,
                          int bufferLength) {
  TempoSteps steps;
  for (const frame::ProfileKey& key : keys)
    steps.values.push_back(leadingNumber(frame::profileText(profile, key, bufferLength)));
  return steps;
}

// Scans in stored order rather than looking for the nearest value: with {90, 200, 110}, tempo 100
// picks index 1. With no values it returns -1.
int selectTempoStep(const TempoSteps& steps, int tempo) {
  int count = static_cast<int>(steps.values.size());
  for (int i = 0; i < count; ++i) {
    if (steps.values[i] >= tempo)
      return i;
  }
  return count - 1;
}

std::u32string stepValueText(double value) {
  if (value == 0)
    return U"0";  // also for -0
  if (!std::isfinite(value))
    frame::fail(frame::FailureKind::kOverflow);
  // "-d.dddddddddddddde-XXX": 15 significant digits, correctly rounded.
  char buffer[32];
  // Fourteen digits after the point give 15 significant digits: 112.5 becomes
  // "1.12500000000000e+02".
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  std::string_view scientific(buffer, end - buffer);
  bool negative = scientific.front() == '-';
  if (negative)
    scientific.remove_prefix(1);
  size_t e = scientific.find('e');
  // Joins the lead digit and the fraction digits, dropping the point: "112500000000000". The erase
  // then leaves "1125". The value is nonzero, so the lead digit is never '0'.
  std::string digits = std::string(1, scientific[0]) + std::string(scientific.substr(2, e - 2));
  digits.erase(digits.find_last_not_of('0') + 1);
  std::string_view exponentText = scientific.substr(e + 1);
  if (exponentText.front() == '+')
    exponentText.remove_prefix(1);
  int exponent = 0;
  // The exponent text "+02" has its '+' taken off and is read as 2.
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

  std::string plain;
  // A negative exponent puts -exponent - 1 zeros after the point: 1e-6 has exponent -6, giving
  // "0." + "00000" + "1".
  if (exponent < 0) {
    plain = "0." + std::string(-exponent - 1, '0') + digits;
  } else if (digits.size() <= static_cast<size_t>(exponent) + 1) {
    plain = digits + std::string(exponent + 1 - digits.size(), '0');
  } else {
    // Otherwise the point goes after exponent + 1 digits: "1125" with exponent 2 becomes "112.5".
    plain = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  }
  if (negative)
    plain.insert(0, "-");
  // Every character here is ASCII, so widening each byte to char32_t is exact.
  return std::u32string(plain.begin(), plain.end());
}

}  // namespace phs
