#include "phs/tempo_scale.h"

#include <utility>

#include "frame/number.h"
#include "frame/profile.h"

namespace phs {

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

int chooseTempoSetting(const TempoScale& scale, double sixteenthDuration) {
  TempoScale ordered = scale;
  if (ordered.lowSetting > ordered.highSetting) {
    std::swap(ordered.lowSetting, ordered.highSetting);
    std::swap(ordered.lowLength, ordered.highLength);
  }
  const int32_t count = ordered.highSetting - ordered.lowSetting + 1;
  const Decimal step = (ordered.highLength - ordered.lowLength) / count;
  for (int32_t i = count; i >= 1; --i)
    if (compareWithDouble(step * i, sixteenthDuration) <= 0)
      return ordered.lowSetting + i - 1;
  return ordered.lowSetting;
}

}  // namespace phs
