/*
 * Tests of the Decimal module, each as a table of cases: parsing and rounding to 28 digits,
 * subtraction, division and multiplication by whole numbers, ordering, and the 15-digit comparison
 * with doubles. Results are checked through decimalString, so each expected value is the plain
 * notation. The two throwing paths, text that is not a number and a zero divisor, are checked
 * through thrownKind for their failure kind. SCOPED_TRACE names the failing row in every loop.
 */
#include "phs/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frame/failure.h"
#include "tests/thrown_kind.h"

namespace phs {
namespace {

// Dereferences without a check, so it takes only text that parses; every call below passes such
// text.
Decimal dec(std::u32string_view text) { return *parseDecimal(text); }

TEST(ParseDecimal, ReadsThePlainFormExactly) {
  struct Case {
    std::u32string_view text;
    const char* value;  // nullptr: not a number
  } cases[] = {
      {U"0.05", "0.05"},
      {U" -1.50\t", "-1.5"},
      {U"+007", "7"},
      {U".5", "0.5"},
      {U"7.", "7"},
      {U"120", "120"},
      {U"-0", "0"},
      {U"0.000", "0"},
      {U"0.000000000000000000000000000000000000001", "0.000000000000000000000000000000000000001"},
      {U"123456789012345678901234567890123456", "123456789012345678901234567900000000"},
      // 28 significant digits kept, a half going to the even neighbour.
      {U"1.23456789012345678901234567891", "1.234567890123456789012345679"},
      {U"0.10000000000000000000000000025", "0.1000000000000000000000000002"},
      {U"0.10000000000000000000000000035", "0.1000000000000000000000000004"},
      {U"0.100000000000000000000000000250001", "0.1000000000000000000000000003"},
      {U"9.99999999999999999999999999999", "10"},
      {U"", nullptr},
      {U"non", nullptr},
      {U"1e3", nullptr},
      {U"1,5", nullptr},
      {U".", nullptr},
      {U"+", nullptr},
      {U"- 3", nullptr},
      {U"3 4", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "not a number");
    std::optional<Decimal> value = parseDecimal(c.text);
    // ASSERT stops the test at the first row whose presence of a value is wrong, before its string
    // is compared.
    ASSERT_EQ(value.has_value(), c.value != nullptr);
    if (value) {
      EXPECT_EQ(decimalString(*value), c.value);
    }
  }
  // decimalOrFail is parseDecimal with a throw of type mismatch in place of the empty result.
  EXPECT_EQ(thrownKind([] { decimalOrFail(U"non"); }), frame::FailureKind::kTypeMismatch);
}

TEST(Decimal, SubtractsExactly) {
  struct Case {
    std::u32string_view a, b;
    const char* difference;
  } cases[] = {
      {U"0.85", U"0.05", "0.8"},
      {U"0.05", U"0.85", "-0.8"},
      {U"1", U"1", "0"},
      {U"100", U"0.001", "99.999"},
      {U"-1", U"2", "-3"},
      {U"-1", U"-1", "0"},
      {U"0", U"0.3", "-0.3"},
      {U"0.1", U"0", "0.1"},
      {U"1000", U"0.0000000000000000000000001", "999.9999999999999999999999999"},
      // The exact difference has 31 digits; rounded to 28 it is 1000.
      {U"1000", U"0.0000000000000000000000000001", "1000"},
  };
  // The second-to-last row stays exact because its difference has just 28 digits, 3 whole and 25
  // fraction; the last row needs 31 and rounds.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.difference);
    EXPECT_EQ(decimalString(dec(c.a) - dec(c.b)), c.difference);
  }
}

TEST(Decimal, DividesToTwentyEightDigits) {
  struct Case {
    std::u32string_view a;
    int32_t divisor;
    const char* quotient;
  } cases[] = {
      {U"0.8", 16, "0.05"},
      {U"1", 3, "0.3333333333333333333333333333"},
      {U"2", 3, "0.6666666666666666666666666667"},
      {U"-1", 3, "-0.3333333333333333333333333333"},
      {U"1", -8, "-0.125"},
      {U"10", 4, "2.5"},
      {U"0", 7, "0"},
      {U"1", 65536, "0.0000152587890625"},
      {U"1", 65535, "0.00001525902189669642175936522469"},
      {U"9999999999999999999999999999", 7, "1428571428571428571428571428"},
      {U"1", std::numeric_limits<int32_t>::min(), "-0.0000000004656612873077392578125"},
  };
  // 2/3 shows the rounding: 28 sixes followed by more sixes round the last up to 7. 1/65535 keeps
  // 28 significant digits after its leading zeros, and the int32 minimum as divisor gives an exact
  // quotient of 22 digits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quotient);
    EXPECT_EQ(decimalString(dec(c.a) / c.divisor), c.quotient);
  }
  // dec(U"1") / 0 must throw rather than return a value.
  EXPECT_EQ(thrownKind([] { dec(U"1") / 0; }), frame::FailureKind::kDivisionByZero);
}

TEST(Decimal, MultipliesByWholeNumbers) {
  EXPECT_EQ(decimalString(dec(U"0.05") * 3), "0.15");
  EXPECT_EQ(decimalString(dec(U"0.05") * -2), "-0.1");
  EXPECT_EQ(decimalString(dec(U"-0.05") * -2), "0.1");
  EXPECT_EQ(decimalString(dec(U"0.05") * 0), "0");
  // The rounding from the division stays: 28 threes times 3 is 28 nines, not 1.
  EXPECT_EQ(decimalString(dec(U"1") / 3 * 3), "0.9999999999999999999999999999");
  // 28 nines times 9 is exactly 89999999999999999999999999991, 29 digits; the dropped 1 rounds
  // down, leaving a trailing 0.
  EXPECT_EQ(decimalString(dec(U"9999999999999999999999999999") * 9),
            "89999999999999999999999999990");
  EXPECT_EQ(decimalString(dec(U"1") * std::numeric_limits<int32_t>::min()), "-2147483648");
}

TEST(Decimal, ComparesByValue) {
  struct Case {
    std::u32string_view a, b;
    int order;
  } cases[] = {
      {U"0.15", U"0.150", 0}, {U"0.15", U"0.151", -1}, {U"2", U"10", -1},    {U"-2", U"-10", 1},
      {U"-1", U"0", -1},      {U"0", U"0.001", -1},    {U"100", U"99.9", 1}, {U"0", U"-0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(decimalString(dec(c.a)) + " vs " + decimalString(dec(c.b)));
    // Each pair is checked both ways, the order negated, so compare is antisymmetric on these
    // rows.
    EXPECT_EQ(compare(dec(c.a), dec(c.b)), c.order);
    EXPECT_EQ(compare(dec(c.b), dec(c.a)), -c.order);
  }
  EXPECT_EQ(dec(U"0.150"), dec(U"0.15"));
}

TEST(CompareWithDouble, FifteenEqualDigitsCountAsEqual) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Decimal a;
    double b;
    int order;
  } cases[] = {
      {dec(U"0.05") * 3, 60 / (100.0 * 4), 0},  // the double lies just below 0.15
      {dec(U"1") / 3 * 2, 60 / (22.5 * 4), 0},  // 0.666...7 against the double of 2/3
      {dec(U"0.125"), 0.125, 0},
      {dec(U"-0.125"), -0.125, 0},
      {dec(U"0.1500000000000001"), 0.15, 0},
      {dec(U"0.150000000000001"), 0.15, 1},
      {dec(U"0.149999999999999"), 0.15, -1},
      {dec(U"0.1"), 0.125, -1},
      {dec(U"123456789012345.4"), 123456789012345.0, 0},
      {dec(U"0"), -0.0, 0},
      {dec(U"0"), 1e-300, -1},
      {dec(U"-1"), 4.9e-324, -1},
      {dec(U"1000000000000000000000000000"), 1e27, 0},
      {dec(U"1000000000000000000000000000"), inf, -1},
      {dec(U"-1000000000000000000000000000"), -inf, 1},
  };
  // 0.1500000000000001 differs from 0.15 only at its 16th digit and counts as equal;
  // 0.150000000000001 differs at the 15th and does not. A zero stays below 1e-300, and infinities
  // lie beyond any decimal.
  for (const Case& c : cases) {
    SCOPED_TRACE(decimalString(c.a));
    EXPECT_EQ(compareWithDouble(c.a, c.b), c.order);
  }
}

}  // namespace
}  // namespace phs
