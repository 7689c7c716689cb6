#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "melody/melody.h"

namespace melody {

// After this many syntax errors a text is not read further.
inline constexpr size_t kMaxSyntaxErrors = 100;

// A cursor over a text for the RTTTL and MML readers: it keeps the line and column, skips
// blanks and line breaks (LF, CR LF or a lone CR), reads numbers, and collects errors.
class TextScanner {
 public:
  TextScanner(std::string_view text, std::vector<MelodyError>& errors);

  bool atEnd() const { return pos_ >= end_; }
  // The next byte with ASCII letters lowered; '\0' at the end.
  char peek() const;
  void advance();
  // Advances over `c` (a lowered letter matches either case) when it comes next.
  bool take(char c);
  void skipBlanks();
  // Advances to the next byte that is one of `stops` (or to the end); blanks are not skipped.
  void skipTo(std::string_view stops);

  Place place() const;
  size_t position() const { return pos_; }
  std::string_view text() const { return text_; }
  // Reading stops at `end` (an MML wrapper ends the melody early).
  void endAt(size_t end) { end_ = end; }

  // Digits; the value saturates at kNumberCeiling, which is larger than any value a reader
  // takes. Empty when no digit comes next.
  static constexpr int64_t kNumberCeiling = 1'000'000'000;
  std::optional<int64_t> number();

  // The next byte for a message ("\"x\"", "byte 0x81"), or "the end".
  std::string found() const;

  // Adds an error; after kMaxSyntaxErrors the scanner moves to the end.
  void error(Place at, std::string message);

 private:
  std::string_view text_;
  std::vector<MelodyError>& errors_;
  size_t pos_ = 0;
  size_t end_;
  int line_ = 1;
  size_t lineStart_ = 0;
};

bool isBlank(char c);
char asciiLower(char c);

}  // namespace melody
