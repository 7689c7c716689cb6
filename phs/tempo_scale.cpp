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
  return ordered.highSetting - ordered.lowSetting + 1;
}

Decimal stepLength(const TempoScale& ordered) {
  return (ordered.highLength - ordered.lowLength) / settingCount(ordered);
}

}  // namespace

TempoScale readTempoScale(const std::u32string& definitionPath, int bufferLength) {
  auto read = [&](std::u32string_view key) {
    return frame::readProfileText(definitionPath, U"テンポ", key, U"non", bufferLength);
  };
  TempoScale scale;
  scale.lowSetting = frame::int16OrFail(read(U"tempolow"));
  scale.highSetting = frame::int16OrFail(read(U"tempohigh"));
  scale.lowLength = decimalOrFail(read(U"tempolow_length"));
  scale.highLength = decimalOrFail(read(U"tempohigh_length"));
  return scale;
}

double sixteenthDuration(std::u32string_view tempo) {
  return 60 / (frame::numberOrFail(tempo) * 4);
}

Decimal settingDuration(const TempoScale& scale, int setting) {
  const TempoScale ordered = inOrder(scale);
  return stepLength(ordered) * (setting - ordered.lowSetting + 1);
}

int chooseTempoSetting(const TempoScale& scale, double duration) {
  const TempoScale ordered = inOrder(scale);
  const Decimal step = stepLength(ordered);
  for (int32_t i = settingCount(ordered); i >= 1; --i)
    if (compareWithDouble(step * i, duration) <= 0)
      return ordered.lowSetting + i - 1;
  return ordered.lowSetting;
}

}  // namespace phs
