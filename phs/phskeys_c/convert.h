#pragma once

#include <array>
#include <optional>

#include "frame/run.h"
#include "phs/tempo_steps.h"

// PHS handset profile c: the handset keeps a note length setting between notes, so each line
// carries the presses that change it; a tempo line from the handset's tempo steps closes the
// text.
namespace phs::phskeys_c {

// The values the step reads besides the note keys, in reading order.
inline constexpr auto kKeys = firstTempoStepKeys<8>();

// The conversion step: one line per note with the marker "[#→] " where the first three
// characters of the key text repeat, the length presses and the dots; then the tempo line
// from tempo steps 0 to 7.
std::optional<frame::ConversionFailure> convert(const frame::StepInput& input,
                                                frame::ResultText& text, frame::RunState& state);

}  // namespace phs::phskeys_c
