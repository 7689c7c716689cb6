#pragma once

#include "frame/run.h"

// The PHS converters, each as its program runs it.
namespace phs {

// Every PHS handset reads its values through a 64-character profile buffer and takes key texts
// exactly as written, without key names.
inline constexpr frame::KeyTableOptions kPhsKeyTable = {64, U"", false};

extern const frame::Converter kPhskeysA;
extern const frame::Converter kPhskeysB;
extern const frame::Converter kPhskeysC;
extern const frame::Converter kPhskeysD;

}  // namespace phs
