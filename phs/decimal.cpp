#include "phs/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "frame/failure.h"
#include "frame/number.h"

namespace phs {

namespace {

// A double carries 15 significant decimal digits faithfully; what lies beyond is noise of
// its binary form.
constexpr int kDoubleDigits = 15;

// Rounds `digits` (no leading zeros) to `keep` digits, a half going to the even neighbour.
// `sticky` says that nonzero digits follow beyond the ones given.
void roundDigits(std::string& digits, int& exponent, int keep, bool sticky) {
  if (static_cast<int>(digits.size()) <= keep)
    return;  // a tail of sticky digits alone is below half a unit
  char first = digits[keep];
  bool beyondHalf = sticky || digits.find_first_not_of('0', keep + 1) != std::string::npos;
  bool odd = (digits[keep - 1] - '0') % 2 == 1;
  bool up = first > '5' || (first == '5' && (beyondHalf || odd));
  exponent += static_cast<int>(digits.size()) - keep;
  digits.resize(keep);
  if (!up)
    return;
  size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9')
    digits[--i] = '0';
  if (i == 0)
    digits.insert(digits.begin(), '1');
  else
    ++digits[i - 1];
}

Decimal normalized(bool negative, std::string digits, int exponent, bool sticky = false,
                   int keep = kDecimalDigits) {
  size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos)
    return {};
  digits.erase(0, first);
  roundDigits(digits, exponent, keep, sticky);
  size_t last = digits.find_last_not_of('0');
  exponent += static_cast<int>(digits.size() - 1 - last);
  digits.resize(last + 1);
  return {negative, std::move(digits), exponent};
}

// The digits of a and b written down to the same exponent and to the same length.
struct Aligned {
  std::string a, b;
  int exponent;
};

Aligned align(const Decimal& a, const Decimal& b) {
  int exponent = std::min(a.exponent, b.exponent);
  Aligned aligned{a.digits + std::string(a.exponent - exponent, '0'),
                  b.digits + std::string(b.exponent - exponent, '0'), exponent};
  size_t width = std::max(aligned.a.size(), aligned.b.size());
  aligned.a.insert(0, width - aligned.a.size(), '0');
  aligned.b.insert(0, width - aligned.b.size(), '0');
  return aligned;
}

// Digit strings of equal length; the result has one digit more.
std::string addDigits(const std::string& a, const std::string& b) {
  std::string sum(a.size() + 1, '0');
  int carry = 0;
  for (size_t i = a.size(); i > 0; --i) {
    int digit = (a[i - 1] - '0') + (b[i - 1] - '0') + carry;
    sum[i] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  sum[0] = static_cast<char>('0' + carry);
  return sum;
}

// Digit strings of equal length with a >= b.
std::string subtractDigits(const std::string& a, const std::string& b) {
  std::string difference(a.size(), '0');
  int borrow = 0;
  for (size_t i = a.size(); i > 0; --i) {
    int digit = (a[i - 1] - '0') - (b[i - 1] - '0') - borrow;
    borrow = digit < 0;
    difference[i - 1] = static_cast<char>('0' + digit + 10 * borrow);
  }
  return difference;
}

Decimal add(const Decimal& a, const Decimal& b) {
  Aligned aligned = align(a, b);
  if (a.negative == b.negative)
    return normalized(a.negative, addDigits(aligned.a, aligned.b), aligned.exponent);
  if (aligned.a >= aligned.b)
    return normalized(a.negative, subtractDigits(aligned.a, aligned.b), aligned.exponent);
  return normalized(b.negative, subtractDigits(aligned.b, aligned.a), aligned.exponent);
}

int compareMagnitudes(const Decimal& a, const Decimal& b) {
  if (a.digits.empty() || b.digits.empty())
    return static_cast<int>(!a.digits.empty()) - static_cast<int>(!b.digits.empty());
  // Without leading zeros the position of the first digit decides, then the digits do.
  int64_t aTop = static_cast<int64_t>(a.digits.size()) + a.exponent;
  int64_t bTop = static_cast<int64_t>(b.digits.size()) + b.exponent;
  if (aTop != bTop)
    return aTop < bTop ? -1 : 1;
  int order = a.digits.compare(b.digits);
  return (order > 0) - (order < 0);
}

// The double rounded to its first 15 significant digits; b must be finite.
Decimal fromDouble(double b) {
  char text[32];
  auto [end, error] =
      std::to_chars(text, text + sizeof text, b, std::chars_format::scientific, kDoubleDigits - 1);
  std::string_view form(text, error == std::errc() ? end - text : 0);
  // The form is [-]d.dddddddddddddde[+-]xx.
  bool negative = form.starts_with('-');
  form.remove_prefix(negative);
  size_t e = form.find('e');
  std::string digits(form.substr(0, 1));
  digits += form.substr(2, e - 2);
  int exponent = std::atoi(std::string(form.substr(e + 1)).c_str());
  return normalized(negative, digits, exponent - (kDoubleDigits - 1));
}

}  // namespace

std::optional<Decimal> parseDecimal(std::u32string_view text) {
  std::optional<frame::NumberText> parts = frame::splitNumber(text);
  if (!parts)
    return std::nullopt;
  std::string digits(parts->whole.begin(), parts->whole.end());
  digits.append(parts->fraction.begin(), parts->fraction.end());
  return normalized(parts->negative, digits, -static_cast<int>(parts->fraction.size()));
}

Decimal decimalOrFail(std::u32string_view text) {
  std::optional<Decimal> value = parseDecimal(text);
  if (!value)
    frame::fail(frame::FailureKind::kTypeMismatch);
  return *value;
}

Decimal operator-(const Decimal& a, const Decimal& b) {
  Decimal negated = b;
  negated.negative = !b.negative && !b.digits.empty();
  return add(a, negated);
}

Decimal operator*(const Decimal& a, int32_t factor) {
  int64_t magnitude = std::abs(static_cast<int64_t>(factor));
  std::string product(a.digits.size(), '0');
  int64_t carry = 0;
  for (size_t i = a.digits.size(); i > 0; --i) {
    int64_t digit = (a.digits[i - 1] - '0') * magnitude + carry;
    product[i - 1] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  product.insert(0, std::to_string(carry));
  return normalized(a.negative != (factor < 0), product, a.exponent);
}

Decimal operator/(const Decimal& a, int32_t divisor) {
  if (divisor == 0)
    frame::fail(frame::FailureKind::kDivisionByZero);
  int64_t magnitude = std::abs(static_cast<int64_t>(divisor));
  std::string quotient;
  int exponent = a.exponent;
  int64_t remainder = 0;
  int significant = 0;
  auto nextDigit = [&](int digit) {
    remainder = remainder * 10 + digit;
    quotient += static_cast<char>('0' + remainder / magnitude);
    remainder %= magnitude;
    significant += significant > 0 || quotient.back() != '0';
  };
  for (char digit : a.digits)
    nextDigit(digit - '0');
  // One digit beyond the kept ones, and the remainder, decide the rounding.
  for (; remainder != 0 && significant <= kDecimalDigits; --exponent)
    nextDigit(0);
  return normalized(a.negative != (divisor < 0), quotient, exponent, remainder != 0);
}

bool operator==(const Decimal& a, const Decimal& b) {
  return a.negative == b.negative && a.digits == b.digits && a.exponent == b.exponent;
}

int compare(const Decimal& a, const Decimal& b) {
  if (a.negative != b.negative)
    return a.negative ? -1 : 1;
  int order = compareMagnitudes(a, b);
  return a.negative ? -order : order;
}

int compareWithDouble(const Decimal& a, double b) {
  if (std::isinf(b))
    return b > 0 ? -1 : 1;
  // Rounding is monotonic, so the rounded values order as the values do wherever they differ.
  Decimal rounded = normalized(a.negative, a.digits, a.exponent, false, kDoubleDigits);
  return compare(rounded, fromDouble(b));
}

std::string decimalString(const Decimal& a) {
  if (a.digits.empty())
    return "0";
  std::string text = a.negative ? "-" : "";
  int point = static_cast<int>(a.digits.size()) + a.exponent;
  if (a.exponent >= 0)
    text += a.digits + std::string(a.exponent, '0');
  else if (point <= 0)
    text += "0." + std::string(-point, '0') + a.digits;
  else
    text += a.digits.substr(0, point) + "." + a.digits.substr(point);
  return text;
}

}  // namespace phs
