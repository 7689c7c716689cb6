#pragma once

#include <string_view>

#include <array>
#include <optional>

#include "frame/run.h"
#include "phs/tempo_scale.h"

// PHS handset profile d: one line per note labelled by its number, refusing notes the handset
// cannot play and melodies with more "[#" than the note limit.
namespace phs::phskeys_d {

// This handset reports every division by zero, its missing keys included, as a note out of
// its range.
inline constexpr std::u32string_view kOutOfRangeDescription = U"設定可能音符範囲を超えています";

// The values the step reads besides the note keys, in reading order.
inline constexpr auto kKeys = frame::joinKeys(std::array{frame::kNoteLimitKey}, kTempoScaleKeys);

// The conversion step: note limit, finest-length check, tempo scale (required, unused), then
// "  n=keys" per note.
std::optional<frame::ConversionFailure> convert(const frame::StepInput& input,
                                                frame::ResultText& text, frame::RunState& state);

}  // namespace phs::phskeys_d
