#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/phone_file.h"
#include "frame/profile.h"
#include "phs/decimal.h"

namespace phs {

// A handset's tempo settings as a range: every whole setting from the smaller to the larger
// of lowSetting and highSetting, each standing for a duration in steps between the two lengths.
struct TempoScale {
  int16_t lowSetting = 0;
  int16_t highSetting = 0;
  Decimal lowLength;   // duration belonging to lowSetting
  Decimal highLength;  // duration belonging to highSetting
};

// "tempolow", "tempohigh", "tempolow_length" and "tempohigh_length" of section "テンポ".
inline constexpr std::array<frame::ProfileKey, 4> kTempoScaleKeys = {{
    {frame::kTempoSection, U"tempolow", frame::kMissingKeyText, frame::ValueForm::kWholeNumber},
    {frame::kTempoSection, U"tempohigh", frame::kMissingKeyText, frame::ValueForm::kWholeNumber},
    {frame::kTempoSection, U"tempolow_length", frame::kMissingKeyText, frame::ValueForm::kDecimal},
    {frame::kTempoSection, U"tempohigh_length", frame::kMissingKeyText, frame::ValueForm::kDecimal},
}};

// Reads the keys of kTempoScaleKeys in their order; the first that is not a number throws type
// mismatch, a setting outside 16 bits throws overflow.
TempoScale readTempoScale(const frame::Profile& profile, int bufferLength);

// The duration of a sixteenth note at the job's tempo, 60 / (tempo × 4), in the unit of the
// lengths; throws type mismatch when the tempo is not a number.
double sixteenthDuration(std::u32string_view tempo);

// The duration setting low + i - 1 stands for: i × (highLength - lowLength) / count of
// settings, with the ends in order.
Decimal settingDuration(const TempoScale& scale, int setting);

// The setting whose duration is the longest not above `duration` (a sixteenth note's): setting
// low + i - 1 stands for i × (highLength - lowLength) / count of settings. The lowest setting
// when none qualifies. Ends given the other way round are exchanged first.
int chooseTempoSetting(const TempoScale& scale, double duration);

}  // namespace phs
