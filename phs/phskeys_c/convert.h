#pragma once

#include "frame/run.h"

// PHS handset profile c: the handset keeps a note length setting between notes, so each line
// carries the presses that change it; a tempo line from the handset's tempo steps closes the
// text.
namespace phs::phskeys_c {

// The conversion step: one line per note with the marker "[#→] " where the first three
// characters of the key text repeat, the length presses and the dots; then the tempo line
// from tempo steps 0 to 7.
frame::ConversionResult convert(const frame::ExchangeJob& job, const frame::KeyTable& table,
                                frame::RunState& state);

}  // namespace phs::phskeys_c
