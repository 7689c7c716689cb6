// Invariant: roundedNumber and numberValue agree on what is a number. The rounded number is
// the value rounded to the nearest whole number, a half to the even neighbour (checked against
// the long double arithmetic wherever the text has few enough digits for it to be exact), or
// +-10^18 beyond that. int16OrFail throws type mismatch exactly for a non-number, overflow
// exactly outside -32768..32767, and otherwise gives the rounded number; numberOrFail throws
// overflow exactly for a value beyond the double's range.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frame/failure.h"
#include "frame/number.h"
#include "frame/shift_jis.h"
#include "fuzz/invariant.h"

namespace {

template <typename Call>
std::optional<frame::FailureKind> failureOf(Call call) {
  try {
    call();
  } catch (const frame::RuntimeFailure& failure) {
    return failure.kind;
  }
  return std::nullopt;
}

// The rounding by long double arithmetic, for a number text of at most 18 digits.
std::optional<int64_t> referenceRounding(std::u32string_view text) {
  std::string ascii;
  int digits = 0;
  for (char32_t c : text) {
    if (c >= U'0' && c <= U'9')
      ++digits;
    ascii += static_cast<char>(c);
  }
  if (digits > 18)
    return std::nullopt;
  return static_cast<int64_t>(std::nearbyintl(std::strtold(ascii.c_str(), nullptr)));
}

void requireConversions(std::u32string_view text) {
  std::optional<int64_t> rounded = frame::roundedNumber(text);
  std::optional<double> value = frame::numberValue(text);
  require(rounded.has_value() == value.has_value(), "both agree on what is a number");
  auto int16Failure = failureOf([&] { frame::int16OrFail(text); });
  auto doubleFailure = failureOf([&] { frame::numberOrFail(text); });
  if (!rounded) {
    require(int16Failure == frame::FailureKind::kTypeMismatch, "a non-number: type mismatch");
    require(doubleFailure == frame::FailureKind::kTypeMismatch, "a non-number: type mismatch");
    return;
  }
  require(std::llabs(*rounded) <= 1'000'000'000'000'000'000, "saturated at 10^18");
  std::optional<int64_t> reference = referenceRounding(text);
  require(!reference || *reference == *rounded, "rounded to nearest, half to even");
  bool fits = *rounded >= INT16_MIN && *rounded <= INT16_MAX;
  require(fits ? !int16Failure : int16Failure == frame::FailureKind::kOverflow,
          "overflow exactly outside the 16-bit range");
  if (fits)
    require(frame::int16OrFail(text) == *rounded, "the 16-bit number is the rounded one");
  require(std::isinf(*value) ? doubleFailure == frame::FailureKind::kOverflow : !doubleFailure,
          "a double overflows only beyond its range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  requireConversions(frame::decodeShiftJis(bytes));
  return 0;
}
