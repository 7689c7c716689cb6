/*
 * Reads a handset's tempo range and maps settings to durations. Each helper first orders the ends,
 * then divides the length span into one equal step per setting, so setting low + i - 1 stands for
 * i steps.
 */
#include "phs/tempo_scale.h"

#include <utility>

#include "frame/number.h"
#include "frame/profile.h"

namespace phs {

namespace {

// The scale with its ends exchanged where they are given the other way round; each length
// stays with its setting.
TempoScale inOrder(TempoScale scale) {
  if (scale.lowSetting > scale.highSetting) {
    std::swap(scale.lowSetting, scale.highSetting);
    std::swap(scale.lowLength, scale.highLength);
  }
  return scale;
}

int32_t settingCount(const TempoScale& ordered) {
  // After inOrder this is at least 1, and the int16 ends fit int32, so the divisor is never 0.
  return ordered.highSetting - ordered.lowSetting + 1;
}

Decimal stepLength(const TempoScale& ordered) {
  return (ordered.highLength - ordered.lowLength) / settingCount(ordered);
}

}  // namespace

TempoScale readTempoScale(const frame::Profile& profile, int bufferLength) {
  auto read = [&](int key) {
    return frame::profileText(profile, kTempoScaleKeys[key], bufferLength);
  };
  TempoScale scale;
  // Keys are read in kTempoScaleKeys order; the first bad one throws.
  scale.lowSetting = frame::int16OrFail(read(0));
  scale.highSetting = frame::int16OrFail(read(1));
  scale.lowLength = decimalOrFail(read(2));
  scale.highLength = decimalOrFail(read(3));
  return scale;
}

double sixteenthDuration(std::u32string_view tempo) {
  // Tempo 120 gives 60 / 480 = 0.125.
  return 60 / (frame::numberOrFail(tempo) * 4);
}

Decimal settingDuration(const TempoScale& scale, int setting) {
  const TempoScale ordered = inOrder(scale);
  return stepLength(ordered) * (setting - ordered.lowSetting + 1);
}

int chooseTempoSetting(const TempoScale& scale, double duration) {
  const TempoScale ordered = inOrder(scale);
  const Decimal step = stepLength(ordered);
  // From the top down, the first fit is the longest. With step 0.05 and duration 0.125, i = 3
  // gives 0.15, too long, and i = 2 gives 0.1, so low + 1 is returned.
  for (int32_t i = settingCount(ordered); i >= 1; --i)
    if (compareWithDouble(step * i, duration) <= 0)
      return ordered.lowSetting + i - 1;
  // Reached when even one step is longer than the duration.
  return ordered.lowSetting;
}

}  // namespace phs
