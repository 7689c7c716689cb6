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

// What follows the labels of note lines, made once per cell: "=", the keys in Shift_JIS, CR LF;
// and the room the lines are written in (see frame::LineRoom), which endNoteLines ends.
struct NoteLines {
  frame::LinePieces pieces;
  frame::CellMemo<frame::LinePiece> cells;
  frame::LineRoom room;
};

// The note line of `note` (whose cell is `cell`) with the label `label` (from 0), its body made
// once per cell.
inline void writeNoteLine(frame::ResultText& text, NoteLines& lines, int64_t label,
                          frame::NoteParts note, const frame::KeyCell& cell) {
  const frame::LinePiece& body =
      frame::cellMemo(lines.cells, note, cell, [&](const frame::KeyCell& made) {
        return lines.pieces.add({"=", frame::encodeShiftJis(made.keyText), "\r\n"});
      });
  char* line = lines.room.start(text, 4 + body.size());
  lines.room.at = frame::writePiece(frame::writeLabel(line, label, 3), body);
}

// The note lines join the text, before anything else is appended.
inline void endNoteLines(frame::ResultText& text, NoteLines& lines) {
  text.endLines(lines.room);
  lines.room = {};
}

extern const frame::Converter kPhskeysA;
extern const frame::Converter kPhskeysB;
extern const frame::Converter kPhskeysC;
extern const frame::Converter kPhskeysD;

}  // namespace phs
