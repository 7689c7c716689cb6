/*
 * Checks the number readers of frame/number.h against tables of texts: which texts count as
 * numbers, how halves round to the even neighbour, how out-of-range results fail by kind, and how
 * doubles saturate or underflow. thrownKind reports the FailureKind a call throws.
 */
#include "frame/number.h"

#include <gtest/gtest.h>

#include <cmath>

#include "frame/failure.h"
#include "tests/thrown_kind.h"

namespace frame {
namespace {

TEST(RoundedNumber, AcceptsThePlainFormAndRoundsHalvesToEven) {
  // Each text pairs with its rounded value, or nullopt where it is not a number; 12.5 gives 12 and
  // 13.5 gives 14, since a half goes to the even neighbour, while 2.50001 lies above the half and
  // gives 3.
  struct Case {
    std::u32string_view text;
    std::optional<int64_t> value;
  } cases[] = {
      {U"12", 12},
      {U"  -7 ", -7},
      {U"+3", 3},
      {U"\t5\t", 5},
      {U"2.5", 2},
      {U"3.5", 4},
      {U"-2.5", -2},
      {U"12.5", 12},
      {U"13.5", 14},
      {U"0.5", 0},
      {U"1.5000", 2},
      {U"2.50001", 3},
      {U"1.4999999999999999999", 1},
      {U".5", 0},
      {U"7.", 7},
      {U"007", 7},
      {U"", std::nullopt},
      {U"non", std::nullopt},
      {U"1e3", std::nullopt},
      {U"1,000", std::nullopt},
      {U"- 3", std::nullopt},
      {U"+", std::nullopt},
      {U".", std::nullopt},
      {U"3 4", std::nullopt},
      {U"１２", std::nullopt},  // full-width digits are no number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(roundedNumber(c.text), c.value);
  }
}

// Such texts come out as plus or minus 10^18, beyond the 32-bit limits, so a range check rejects
// them.
TEST(RoundedNumber, HugeMagnitudesStayOutsideEveryRange) {
  EXPECT_GT(*roundedNumber(U"99999999999999999999999999"), INT32_MAX);
  EXPECT_LT(*roundedNumber(U"-99999999999999999999999999"), INT32_MIN);
}

TEST(Int16OrFail, ThrowsTheKindOfTheProblem) {
  EXPECT_EQ(int16OrFail(U"32767"), 32767);
  EXPECT_EQ(int16OrFail(U"-32768"), -32768);
  // 32766.5 lies halfway and goes to the even 32766, inside the range.
  EXPECT_EQ(int16OrFail(U"32766.5"), 32766);
  auto kindOf = [](std::u32string_view text) { return thrownKind([&] { int16OrFail(text); }); };
  EXPECT_EQ(kindOf(U"32768"), FailureKind::kOverflow);
  EXPECT_EQ(kindOf(U"32767.5"), FailureKind::kOverflow);  // halfway goes to the even 32768
  EXPECT_EQ(kindOf(U"-32769"), FailureKind::kOverflow);
  EXPECT_EQ(kindOf(U"40000"), FailureKind::kOverflow);
  EXPECT_EQ(kindOf(U"non"), FailureKind::kTypeMismatch);
  EXPECT_EQ(kindOf(U""), FailureKind::kTypeMismatch);
}

TEST(NumberValue, ReadsDecimalsAndSaturatesBeyondTheDoubleRange) {
  EXPECT_EQ(numberValue(U" 120 "), 120.0);
  EXPECT_EQ(numberValue(U"-0.25"), -0.25);
  EXPECT_EQ(numberValue(U"abc"), std::nullopt);
  EXPECT_TRUE(std::isinf(*numberValue(U"1" + std::u32string(400, U'0'))));
  // A value too small for a double reads as 0.0 without failing, while one too large reads as
  // infinity and makes numberOrFail throw.
  EXPECT_EQ(numberValue(U"0." + std::u32string(400, U'0') + U"1"), 0.0);
  EXPECT_THROW(numberOrFail(U"1" + std::u32string(400, U'0')), RuntimeFailure);
}

}  // namespace
}  // namespace frame
