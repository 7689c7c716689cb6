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

// A note line as the PHS handsets write it: the label number in three columns, "=", the keys,
// CR LF.
inline void makeNoteLine(std::u32string& line, int64_t label, std::u32string_view keys) {
  line.clear();
  frame::appendLineLabel(line, label, 3);
  line += U"=";
  line += keys;
  line += frame::kCrLf;
}

// The same line appended to the result, the keys given in Shift_JIS.
inline void appendNoteLine(frame::ResultText& text, int64_t label, std::string_view keyBytes) {
  text.appendLabel(label, 3);
  text.appendEncoded("=");
  text.appendEncoded(keyBytes);
  text.appendEncoded("\r\n");
}

extern const frame::Converter kPhskeysA;
extern const frame::Converter kPhskeysB;
extern const frame::Converter kPhskeysC;
extern const frame::Converter kPhskeysD;

}  // namespace phs
