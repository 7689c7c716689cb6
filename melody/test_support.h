/*
 * Gives the melody tests note lists that can be compared and printed in gtest failures, and error
 * lists as the text lines errorLine makes, so expectations can be written as literals.
 */
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "melody/melody.h"

// Helpers of the melody tests.
namespace melody {

// Leaves out the note's place, so cases compare only pitch and length.
struct NoteLength {
  int midi;
  int ticks;
  bool operator==(const NoteLength&) const = default;
};

inline void PrintTo(const NoteLength& note, std::ostream* out) {
  *out << "{" << note.midi << ", " << note.ticks << "}";
}

inline std::vector<NoteLength> notesOf(const Melody& melody) {
  std::vector<NoteLength> notes;
  for (const MelodyNote& note : melody.notes)
    notes.push_back({note.midi, note.ticks});
  return notes;
}

inline std::vector<std::string> errorLines(std::string_view fileName,
                                           const std::vector<MelodyError>& errors) {
  std::vector<std::string> lines;
  for (const MelodyError& error : errors)
    lines.push_back(errorLine(fileName, error));
  return lines;
}

// Gives -1 where noteCode returns empty, so tests can build jobs inline.
inline int16_t code(int midi, int lengthIndex) { return noteCode(midi, lengthIndex).value_or(-1); }

}  // namespace melody
