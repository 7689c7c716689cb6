#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Which lines of a converter's result text type which note.
namespace melodykeys {

// The note number of each of the `lineCount` lines of a successful answer to a job of
// `noteCount` notes; empty for the lines around the notes (tempo lines, middle text, headers).
// Every converter appends exactly one line per note, the notes' lines in one run: first in the
// text, except behind phskeys_b's tempo header, where they are the last (its closing text
// only replaces the end of the last one). All empty when the text has fewer lines than notes.
std::vector<std::optional<int64_t>> lineNotes(std::string_view converter, size_t lineCount,
                                              int64_t noteCount);

}  // namespace melodykeys
