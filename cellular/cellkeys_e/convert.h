#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "frame/run.h"

// The conversion step of cellular handset profile e: each note in sixteenth-note
// steps, with the handset's half-step and octave change keys, lines labelled by note number
// and by the position in the handset's note memory.
namespace cellular::cellkeys_e {

// The frame options of this handset: 1024-character profile buffer, every key text followed
// by one blank, key names kept (they tell rests, sharps and note letters).
inline constexpr frame::KeyTableOptions kKeyTableOptions = {1024, U" ", true};

inline constexpr frame::ProfileKey kHalfStepKey = {frame::kNoteSection, U"harf_chg_btn",
                                                   frame::kMissingKeyText, frame::ValueForm::kText};
inline constexpr frame::ProfileKey kOctaveKey = {frame::kNoteSection, U"oct_chg_btn",
                                                 frame::kMissingKeyText, frame::ValueForm::kText};

// The values the step reads besides the note keys, in reading order.
inline constexpr std::array<frame::ProfileKey, 3> kKeys = {kHalfStepKey, kOctaveKey,
                                                           frame::kNoteLimitKey};

// How many more sixteenth steps follow the note's first key text: its length in sixteenths
// minus one (the dotted sixteenth counts as one). 0 for the thirty-second note and for the
// untagged length indexes 10 to 17.
int repeatCount(int lengthIndex);

// Presses of the octave change key that move the selector (3, 4, 5, back to 3) from octave
// `from` to octave `to`. 0 when they are equal or either lies outside 3 to 5.
constexpr int octavePresses(int from, int to) {
  if (from < 3 || from > 5 || to < 3 || to > 5)
    return 0;
  return (to - from + 3) % 3;
}

// Note-key presses in a key text: every "[" directly followed by one of "0" to "7".
int64_t noteKeyPresses(std::u32string_view keys);

// The conversion step: change keys, note limit, finest-length check, then one line
// "  n(  p)= keys" per note; fails a note whose key text holds "non" and a melody whose
// position counter passes the note limit.
std::optional<frame::ConversionFailure> convert(const frame::StepInput& input,
                                                frame::ResultText& text, frame::RunState& state);

}  // namespace cellular::cellkeys_e
