#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frame/run.h"
#include "frame/shift_jis.h"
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

// What follows the labels of note lines, made once per cell: "=", the keys in Shift_JIS, CR LF.
struct NoteLineBodies {
  frame::LinePieces pieces;
  frame::CellMemo<frame::LinePiece> cells;
};

// The note line of `note` (whose cell is `cell`) appended to the result, its body made once
// per cell in `bodies`.
inline void appendNoteLine(frame::ResultText& text, int64_t label, NoteLineBodies& bodies,
                           frame::NoteParts note, const frame::KeyCell& cell) {
  text.appendLabeled(label, 3,
                     frame::cellMemo(bodies.cells, note, cell, [&](const frame::KeyCell& made) {
                       return bodies.pieces.add({"=", frame::encodeShiftJis(made.keyText), "\r\n"});
                     }));
}

extern const frame::Converter kPhskeysA;
extern const frame::Converter kPhskeysB;
extern const frame::Converter kPhskeysC;
extern const frame::Converter kPhskeysD;

}  // namespace phs
