#pragma once

#include "frame/run.h"

// PHS handset profile b: a tempo header from the handset's tempo steps, one line per note,
// and an optional closing text in place of the end of the last line.
namespace phs::phskeys_b {

// The conversion step: note limit, tempo, tempo steps 0 to 9 and the header, then
// "  n=keys" per note; refuses a note whose key is missing and a note beyond the limit.
frame::ConversionResult convert(const frame::ExchangeJob& job, const frame::KeyTable& table,
                                frame::RunState& state);

}  // namespace phs::phskeys_b
