/*
 * Checks chooseTempoSetting against a table of scales and sixteenth lengths, each case naming the
 * setting it must pick. The scales are built from decimal texts so that their ends are exact, and
 * most lengths come from a tempo.
 */
#include "phs/tempo_scale.h"

#include <gtest/gtest.h>

#include <limits>

namespace phs {
namespace {

// Dereferences parseDecimal's result without a check, so every length text given here must parse.
TempoScale scale(int16_t lowSetting, int16_t highSetting, std::u32string_view lowLength,
                 std::u32string_view highLength) {
  return {lowSetting, highSetting, *parseDecimal(lowLength), *parseDecimal(highLength)};
}

// A quarter of 60 / tempo: at tempo 120 this is 60 / 480 = 0.125, at 100 it is 0.15.
double sixteenthAt(double tempo) { return 60 / (tempo * 4); }

// The cases cover the ends given in either order, lengths below and far beyond the range, a single
// setting, negative and infinite lengths, a step that does not terminate, and the full int16_t
// range.
TEST(ChooseTempoSetting, LongestDurationNotAboveTheSixteenth) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    TempoScale scale;
    double sixteenth;
    int setting;
  } cases[] = {
      {"tempo 120, u 0.05", scale(1, 16, U"0.05", U"0.85"), sixteenthAt(120), 2},
      {"tempo 100: 3u equals d", scale(1, 16, U"0.05", U"0.85"), sixteenthAt(100), 3},
      {"ends exchanged, tempo 120", scale(16, 1, U"0.85", U"0.05"), sixteenthAt(120), 2},
      {"ends exchanged, tempo 100", scale(16, 1, U"0.85", U"0.05"), sixteenthAt(100), 3},
      {"d below u", scale(1, 16, U"0.05", U"0.85"), 0.01, 1},
      {"d at s times u", scale(1, 16, U"0.05", U"0.85"), 0.8, 16},
      {"d far beyond", scale(1, 16, U"0.05", U"0.85"), 1e6, 16},
      {"one setting", scale(5, 5, U"0.1", U"0.2"), 0.001, 5},
      {"negative step", scale(-2, 0, U"0.9", U"0.3"), sixteenthAt(120), 0},
      {"negative d", scale(1, 16, U"0.05", U"0.85"), -0.125, 1},
      {"infinite d", scale(1, 16, U"0.05", U"0.85"), inf, 16},
      // u = 1/3 does not terminate; 2u and the double of 2/3 agree in 15 digits.
      {"thirds", scale(1, 3, U"0", U"1"), sixteenthAt(22.5), 2},
      {"thirds, just below 2u", scale(1, 3, U"0", U"1"), 0.66666666666666, 1},
      {"widest range", scale(-32768, 32767, U"0", U"65.536"), sixteenthAt(120), -32644},
  };
  for (const Case& c : cases) {
    // Names the failing case in the output, since every case shares the one EXPECT.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chooseTempoSetting(c.scale, c.sixteenth), c.setting);
  }
}

}  // namespace
}  // namespace phs
