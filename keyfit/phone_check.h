#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/key_table.h"
#include "keyfit/handsets.h"
#include "keyfit/profile_lines.h"
#include "keyfit/tryout.h"

// `keyfit profile`: a phone definition file as one converter reads it.
namespace keyfit {

enum class CellState {
  kPresent,    // the converter takes the key's text
  kMissing,    // the file has no such key
  kNon,        // the key holds "non", or text the converter takes for it
  kRefused,    // the converter refuses the note whatever the file holds
  kUnchecked,  // no run reached the note
};

struct NoteCell {
  CellState state = CellState::kUnchecked;
  bool refused = false;  // a melody with this note fails
  bool inRange = false;  // between the highest and lowest pitch the file holds in its length
};

// The pitches a file holds keys for in one length: a handset's range, as the file sets it.
struct LengthRange {
  int length;   // the length index
  int highest;  // pitch indexes: the highest pitch has the smallest index
  int lowest;
};

// A value longer than the converter's buffer keeps.
struct CutValue {
  std::u32string_view section;
  std::u32string key;
  size_t bytes;         // in Shift_JIS
  std::u32string kept;  // what the converter reads
};

// A value that the converter takes as a number and that is none, or too large.
struct NumberFailure {
  std::u32string_view section;
  std::u32string key;
  std::optional<std::u32string> value;  // as read; empty when the key is missing
  std::u32string failure;               // the run-time failure's description
};

struct ValueRead {
  const frame::ProfileKey* key;
  bool present;
  std::u32string value;  // as the converter reads it (the default when missing)
};

// A tempo step that does not rise above the one before it.
struct StepOutOfOrder {
  int index;
  std::u32string value;
  std::u32string previous;
};

// A line that the converter does not take as it may have been meant.
struct LineFinding {
  int line;
  std::u32string text;
  std::u32string reason;
  int firstLine = 0;                   // the line that a repeat repeats
  std::vector<std::u32string> readBy;  // converters that do read the key or section
  std::u32string suggestion;           // a name the converters read that is close to this one
};

struct UnencodedLine {
  int line;
  std::vector<std::u32string> items;  // bytes ("0x81") or characters ("U+1F600")
};

struct PhoneReport {
  const Handset* handset = nullptr;
  std::u32string path;
  FileEncoding encoding = FileEncoding::kShiftJis;
  bool utf8WithoutMark = false;  // UTF-8 text that the converter reads as Shift_JIS
  std::u32string notPhoneFile;   // why the file does not look like a phone file; empty if it does
  std::array<std::array<NoteCell, frame::kTaggedLengthCount>, frame::kPitchCount> grid;
  std::vector<CutValue> cuts;
  std::vector<NumberFailure> numbers;
  std::vector<ValueRead> values;
  std::vector<StepOutOfOrder> stepsOutOfOrder;
  std::vector<LineFinding> lines;
  std::vector<UnencodedLine> unencoded;
  std::vector<LengthRange> ranges;  // the lengths the file holds a pitch of, in length order

  // Whether the file fails conversions it is made for: a number that does not convert (every
  // run fails), or a note key that the converter refuses missing inside the file's own range.
  bool wouldFail() const;
};

// Whether the converter refuses a melody with this note (its key is missing or holds "non").
bool failsMelody(const NoteCell& cell);

// Whether the note's key is missing inside the range the file covers, where a handset has it.
bool missingInRange(const NoteCell& cell);

PhoneReport checkPhoneFile(const Handset& handset, const std::u32string& path,
                           const PhoneFile& file);

// Edit distance between two names, letters A-Z matched without regard to case; any distance
// above `bound` comes out as bound + 1, found without computing it.
size_t nameDistance(std::u32string_view a, std::u32string_view b, size_t bound = SIZE_MAX - 1);

}  // namespace keyfit
