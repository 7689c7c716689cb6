#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/failure.h"
#include "frame/profile.h"

namespace frame {

// A note code is pitch index * 18 + length index. Pitch 0 is the rest "kyufu", 1 to 38 run
// from c6s down to c3. Length indexes 0 to 9 carry the tags of the profile keys; 10 to 17
// have no keys.
inline constexpr int kPitchCount = 39;
inline constexpr int kLengthsPerPitch = 18;
inline constexpr int kTaggedLengthCount = 10;
inline constexpr int kCellCount = kPitchCount * kLengthsPerPitch;

// A cell's place in tables of all cells, which for a note in the table is its code.
inline size_t cellPlace(int pitchIndex, int lengthIndex) {
  return static_cast<size_t>(pitchIndex * kLengthsPerPitch + lengthIndex);
}

// Length indexes by name, for the handsets' tables.
enum LengthIndex : int {
  kWhole = 0,
  kHalf = 1,
  kDottedHalf = 2,
  kQuarter = 3,
  kDottedQuarter = 4,
  kEighth = 5,
  kDottedEighth = 6,
  kSixteenth = 7,
  kDottedSixteenth = 8,
  kThirtySecond = 9,
};

struct NoteParts {
  int pitchIndex;
  int lengthIndex;
  int code;  // the code split, which for a note in the table is its cell's place
};

// Truncating division; the remainder takes the sign of the code (-1 gives pitch 0, length -1).
inline NoteParts splitNoteCode(int code) {
  return {code / kLengthsPerPitch, code % kLengthsPerPitch, code};
}

// "1", "2", "2f", ... for length indexes 0 to 9.
std::u32string_view lengthTag(int lengthIndex);

// How a converter loads its table.
struct KeyTableOptions {
  int bufferLength;                   // profile buffer: 64 or 1024 characters, for every value read
  std::u32string_view keyTextSuffix;  // appended to every key text read
  bool keepsKeyNames;
};

struct KeyCell {
  std::u32string_view keyText;
  std::u32string_view keyName;  // empty unless the table keeps key names
};

// The key texts of one run: 39 pitches by 18 length indexes. Lengths 0 to 9 hold what the
// phone definition file gives; 10 to 17 read as empty cells. The cells show `texts`, which
// a copy would not carry along: a table can be moved, not copied.
struct KeyTable {
  std::array<KeyCell, kCellCount> cells;  // by cellPlace; lengths 10 to 17 stay empty
  std::vector<char32_t> texts;

  KeyTable() = default;
  KeyTable(KeyTable&&) = default;
  KeyTable& operator=(KeyTable&&) = default;
  KeyTable(const KeyTable&) = delete;
  KeyTable& operator=(const KeyTable&) = delete;

  // Lookups outside the table throw subscript out of range.
  const KeyCell& cell(int pitchIndex, int lengthIndex) const {
    if (static_cast<unsigned>(pitchIndex) >= kPitchCount ||
        static_cast<unsigned>(lengthIndex) >= kLengthsPerPitch)
      fail(FailureKind::kSubscriptOutOfRange);
    return cells[cellPlace(pitchIndex, lengthIndex)];
  }
  // The cell of a note as splitNoteCode gives it: the code alone tells whether it lies in the
  // table, with pitch and length index both in range.
  const KeyCell& cell(NoteParts note) const {
    if (static_cast<unsigned>(note.code) >= kCellCount)
      fail(FailureKind::kSubscriptOutOfRange);
    return cells[static_cast<size_t>(note.code)];
  }
  std::u32string_view keyText(int pitchIndex, int lengthIndex) const {
    return cell(pitchIndex, lengthIndex).keyText;
  }
  std::u32string_view keyName(int pitchIndex, int lengthIndex) const {
    return cell(pitchIndex, lengthIndex).keyName;
  }
  std::u32string_view noteName(int pitchIndex) const;
};

// What a step makes of the cells of the table, each the first time a note of its cell comes;
// later notes of the cell only look it up. Only the cells a melody uses take room.
template <typename T>
struct CellMemo {
  std::array<const T*, kCellCount> found{};  // by cellPlace, null until made
  std::deque<T> made;                        // a deque keeps what it holds in place as it grows
};

// What `make(cell)` made of the note's cell, made the first time a note of the cell comes.
// Fails a note outside the table as KeyTable::cell does; the cell is looked up only to make
// what has not been made yet.
template <typename T, typename Make>
const T& cellMemo(CellMemo<T>& memo, const KeyTable& table, NoteParts note, Make make) {
  if (static_cast<unsigned>(note.code) >= kCellCount)
    fail(FailureKind::kSubscriptOutOfRange);
  const T*& found = memo.found[static_cast<size_t>(note.code)];
  if (!found) [[unlikely]]
    found = &memo.made.emplace_back(make(table.cell(note)));
  return *found;
}

// "kyufu", "c6s", ... "c3" for pitch indexes 0 to 38; empty outside.
std::u32string_view pitchName(int pitchIndex);

// The table of one run: the note names, and the 390 note keys of section "音符" as `options`
// say ("non" where a key is missing).
KeyTable loadKeyTable(const Profile& profile, const KeyTableOptions& options);

}  // namespace frame
