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

// What the notes of one cell need, made once per cell: what follows the labels of their lines
// ("=", the keys in Shift_JIS, CR LF), what the step counts in the key text, and whether the
// key is missing.
struct NoteCell {
  frame::LinePiece body;
  int32_t count;
  bool missing;
};

// The cells' records, and the room the note lines are written in (see frame::LineRoom), which
// endNoteLines ends.
struct NoteLines {
  frame::LinePieces pieces;
  frame::CellMemo<NoteCell> cells;
  frame::LineRoom room;
};

// The record of the note's cell, made the first time a note of the cell comes with
// `count(keyText)`; fails a note outside the table as KeyTable::cell does.
template <typename Count>
const NoteCell& noteCell(NoteLines& lines, const frame::KeyTable& table, frame::NoteParts note,
                         Count count) {
  return frame::cellMemo(lines.cells, table, note, [&](const frame::KeyCell& made) {
    return NoteCell{lines.pieces.add({"=", frame::encodeShiftJis(made.keyText), "\r\n"}),
                    static_cast<int32_t>(count(made.keyText)),
                    made.keyText == frame::kMissingKeyText};
  });
}

// The note line of a note of `cell` with the label `label` (from 0).
inline void writeNoteLine(frame::ResultText& text, NoteLines& lines, int64_t label,
                          const NoteCell& cell) {
  char* line = lines.room.start(text, 4 + cell.body.size());
  lines.room.at = frame::writePiece(frame::writeLabel(line, label, 3), cell.body);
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
