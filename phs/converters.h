#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frame/run.h"
#include "frame/text.h"

// The PHS converters, each as its program runs it.
namespace phs {

// Every PHS handset reads its values through a 64-character profile buffer and takes key texts
// exactly as written, without key names.
inline constexpr frame::KeyTableOptions kPhsKeyTable = {64, U"", false};

// A note line as the PHS handsets write it: the label number in three columns, "=", the keys.
inline void appendNoteLine(std::u32string& resultText, int64_t label, std::u32string_view keys) {
  resultText += frame::lineLabel(label, 3);
  resultText += U"=";
  resultText += keys;
  resultText += frame::kCrLf;
}

extern const frame::Converter kPhskeysA;
extern const frame::Converter kPhskeysB;
extern const frame::Converter kPhskeysC;
extern const frame::Converter kPhskeysD;

}  // namespace phs
