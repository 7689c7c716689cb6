#include "melodykeys/note_lines.h"

namespace melodykeys {

namespace {

// The converters whose text starts with lines of its own, before the note lines.
constexpr std::string_view kNotesLast[] = {"phskeys_b"};

bool notesLast(std::string_view converter) {
  for (std::string_view name : kNotesLast)
    if (name == converter)
      return true;
  return false;
}

}  // namespace

std::vector<std::optional<int64_t>> lineNotes(std::string_view converter, size_t lineCount,
                                              int64_t noteCount) {
  std::vector<std::optional<int64_t>> notes(lineCount);
  const auto count = static_cast<size_t>(noteCount);
  if (noteCount < 0 || count > lineCount)
    return notes;
  const size_t first = notesLast(converter) ? lineCount - count : 0;
  for (size_t i = 0; i < count; ++i)
    notes[first + i] = static_cast<int64_t>(i) + 1;
  return notes;
}

}  // namespace melodykeys
