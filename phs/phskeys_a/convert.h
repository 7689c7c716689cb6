#pragma once

#include <array>
#include <optional>

#include "frame/run.h"
#include "phs/tempo_scale.h"

// PHS handset profile a: one line per note labelled by a position counter, the middle text,
// and a tempo line with the handset setting nearest the melody's tempo.
namespace phs::phskeys_a {

// "harf1" to "harf10" of section "中間文字": lines between the note lines and the tempo line.
inline constexpr std::u32string_view kMiddleTextNames[] = {U"harf1", U"harf2", U"harf3", U"harf4",
                                                           U"harf5", U"harf6", U"harf7", U"harf8",
                                                           U"harf9", U"harf10"};
inline constexpr auto kMiddleTextKeys = frame::keySeries(
    frame::kMiddleTextSection, kMiddleTextNames, frame::kMissingKeyText, frame::ValueForm::kText);

// The values the step reads besides the note keys, in reading order.
inline constexpr auto kKeys = frame::joinKeys(kTempoScaleKeys, kMiddleTextKeys);

// The conversion step: finest-length check, tempo scale and setting, "  p=keys" per note,
// "harf1" to "harf10", then "[nn]". Every failure is a run-time failure.
std::optional<frame::ConversionFailure> convert(const frame::StepInput& input,
                                                frame::ResultText& text, frame::RunState& state);

}  // namespace phs::phskeys_a
