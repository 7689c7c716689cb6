#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/profile.h"

// A phone definition file line by line, as the profile reader takes each line, so that lines
// it ignores can be shown.
namespace keyfit {

enum class LineKind {
  kBlank,
  kSection,  // "[" name "]"
  kKey,      // key "=" value
  kOther,    // anything else: ignored
};

struct ProfileLine {
  int number = 0;  // counted from 1
  LineKind kind = LineKind::kBlank;
  std::u32string text;     // decoded, without its line break
  std::u32string name;     // a section's name or a key's name, trimmed, as written
  std::u32string value;    // a key's value as the reader keeps it
  std::u32string section;  // the section the line stands in, as written ("" before any)
  bool counts = false;     // the reader takes this section or key (the first of its name)
  int firstLine = 0;       // for a section or key that does not count: where the first one is
};

using FileEncoding = frame::ProfileEncoding;

struct ProfileLines {
  FileEncoding encoding = FileEncoding::kShiftJis;
  std::vector<ProfileLine> lines;
};

// Splits and classifies the lines of a profile file by the rules of frame::parseProfile.
ProfileLines splitProfileLines(std::string_view bytes);

// Whether a file without a byte-order mark is valid UTF-8 with at least one multi-byte
// character: text saved as UTF-8, which the reader takes for Shift_JIS (the Japanese section
// names then do not match).
bool looksLikeUtf8WithoutMark(std::string_view bytes);

}  // namespace keyfit
