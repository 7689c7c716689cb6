#pragma once

#include <array>
#include <optional>

#include "frame/run.h"
#include "phs/tempo_steps.h"

// PHS handset profile b: a tempo header from the handset's tempo steps, one line per note,
// and an optional closing text in place of the end of the last line.
namespace phs::phskeys_b {

inline constexpr frame::ProfileKey kTempoFormKey = {frame::kTempoSection, U"infovalue", U"No",
                                                    frame::ValueForm::kText};
inline constexpr frame::ProfileKey kClosingKey = {frame::kNoteSection, U"setlast", U"",
                                                  frame::ValueForm::kText};
inline constexpr auto kTempoSteps = firstTempoStepKeys<10>();

// The values the step reads besides the note keys, in reading order.
inline constexpr auto kKeys =
    frame::joinKeys(frame::joinKeys(std::array{frame::kNoteLimitKey}, kTempoSteps),
                    std::array{kTempoFormKey, kClosingKey});

// The conversion step: note limit, tempo, tempo steps 0 to 9 and the header, then
// "  n=keys" per note; refuses a note whose key is missing and a note beyond the limit.
std::optional<frame::ConversionFailure> convert(const frame::StepInput& input,
                                                frame::ResultText& text, frame::RunState& state);

}  // namespace phs::phskeys_b
