#pragma once

#include "frame/run.h"

// PHS handset profile a: one line per note labelled by a position counter, the middle text,
// and a tempo line with the handset setting nearest the melody's tempo.
namespace phs::phskeys_a {

// The conversion step: finest-length check, tempo scale and setting, "  p=keys" per note,
// "harf1" to "harf10", then "[nn]". Every failure is a run-time failure.
frame::ConversionResult convert(const frame::ExchangeJob& job, const frame::KeyTable& table,
                                frame::RunState& state);

}  // namespace phs::phskeys_a
