#pragma once

#include <string_view>

#include "frame/run.h"

// PHS handset profile d: one line per note labelled by its number, refusing notes the handset
// cannot play and melodies with more "[#" than the note limit.
namespace phs::phskeys_d {

// This handset reports every division by zero, its missing keys included, as a note out of
// its range.
inline constexpr std::u32string_view kOutOfRangeDescription = U"設定可能音符範囲を超えています";

// The conversion step: note limit, finest-length check, tempo scale (required, unused), then
// "  n=keys" per note.
frame::ConversionResult convert(const frame::ExchangeJob& job, const frame::KeyTable& table,
                                frame::RunState& state);

}  // namespace phs::phskeys_d
