/*
 * Tests leadingNumber's parsing and its overflow, selectTempoStep's choice of the first value that
 * reaches the tempo, and stepValueText's plain decimal form. It also checks that text written by
 * stepValueText reads back to the same text.
 */
#include "phs/tempo_steps.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/failure.h"
#include "tests/thrown_kind.h"

namespace phs {
namespace {

// Makes a case's text printable for SCOPED_TRACE, showing each non-ASCII character as '?'.
std::string narrow(std::u32string_view text) {
  std::string out;
  for (char32_t c : text)
    out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

TEST(LeadingNumber, TakesTheNumberAtTheStartSkippingBlanks) {
  // Fullwidth digits give 0 because only ASCII digits count. "1e-400" falls below the smallest
  // double, and "0e999999999999999999" has no significant digit, so both give 0.
  struct Case {
    std::u32string_view text;
    double value;
  } cases[] = {
      {U"120", 120},       {U"112.5", 112.5},
      {U"1 2 0", 120},     {U"\t1\t2 . 5 ", 12.5},
      {U"- 5", -5},        {U"+7", 7},
      {U"007", 7},         {U".5", 0.5},
      {U"5.", 5},          {U"1e2", 100},
      {U"1 E - 2", 0.01},  {U"5.e1", 50},
      {U"2e", 2},          {U"3e+", 3},
      {U"4ex", 4},         {U"1.2.3", 1.2},
      {U"120bpm", 120},    {U"1,5", 1},
      {U"0.000001", 1e-6}, {U"1e308", 1e308},
      {U"non", 0},         {U"", 0},
      {U"   ", 0},         {U".", 0},
      {U"-", 0},           {U"e5", 0},
      {U"x120", 0},        {U"１２", 0},
      {U"1e-400", 0},      {U"0e999999999999999999", 0},
      {U"-0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.text));
    EXPECT_EQ(leadingNumber(c.text), c.value);
  }
}

TEST(LeadingNumber, ANumberBeyondTheDoubleRangeOverflows) {
  // The sign is applied only after the magnitude is read, so negative numbers overflow too. A
  // 20-digit exponent is clamped at the cap rather than wrapping.
  for (std::u32string_view text : {U"1e309", U"-2e400", U"1e99999999999999999999"}) {
    SCOPED_TRACE(narrow(text));
    EXPECT_EQ(thrownKind([&] { leadingNumber(text); }), frame::FailureKind::kOverflow);
  }
}

TEST(SelectTempoStep, FirstStepThatReachesTheTempoElseTheLast) {
  const TempoSteps ascending{{60, 72, 84, 96, 108, 120, 132, 144, 160, 180}};
  EXPECT_EQ(selectTempoStep(ascending, 100), 4);
  EXPECT_EQ(selectTempoStep(ascending, 108), 4);
  EXPECT_EQ(selectTempoStep(ascending, 200), 9);
  EXPECT_EQ(selectTempoStep(ascending, 50), 0);
  EXPECT_EQ(selectTempoStep(ascending, -32768), 0);

  const TempoSteps unsorted{{90, 200, 110, 0, 0, 0, 0, 50}};
  EXPECT_EQ(selectTempoStep(unsorted, 100), 1);  // 110 is closer, but comes later
  EXPECT_EQ(selectTempoStep(unsorted, 300), 7);  // 50 is below the tempo, still the fallback
  // 112.5 falls short of 113, so the equal value at index 1 is the first to reach it.
  EXPECT_EQ(selectTempoStep(TempoSteps{{112.5, 113}}, 113), 1);
}

TEST(StepValueText, PlainDecimalWithFifteenSignificantDigits) {
  // 123456789012345678 keeps 15 significant digits and is padded with zeros. 999999999999999.9
  // rounds to 1.00000000000000e+15, so its text is a 1 followed by 15 zeros.
  struct Case {
    double value;
    std::u32string_view text;
  } cases[] = {
      {120, U"120"},
      {112.5, U"112.5"},
      {0, U"0"},
      {-0.0, U"0"},
      {-2.5, U"-2.5"},
      {1e20, U"100000000000000000000"},
      {1e-6, U"0.000001"},
      {0.1 + 0.2, U"0.3"},
      {1.0 / 3, U"0.333333333333333"},
      {2.0 / 3, U"0.666666666666667"},
      {123456789012345678.0, U"123456789012346000"},
      {999999999999999.9, U"1000000000000000"},
      {1234.5678, U"1234.5678"},
      {0.05, U"0.05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(stepValueText(c.value), c.text);
  }
}

TEST(StepValueText, ReadsBackAsTheSameTextForEveryWrittenValue) {
  for (std::u32string_view text : {U"0.000123", U"98765.4321", U"100000000000000000000000"}) {
    SCOPED_TRACE(narrow(text));
    // 1e23 has no exact double, yet rounding to 15 significant digits brings back the written
    // text.
    EXPECT_EQ(stepValueText(leadingNumber(text)), text);
  }
}

}  // namespace
}  // namespace phs
