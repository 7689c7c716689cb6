/*
 * Splits an exchange file's bytes into items separated by commas or line breaks, each tagged with
 * the line it starts on. nextJobItem skips leading blanks, brings the cursor's line count up to
 * the item's first byte, then reads a quoted or a plain item; both also consume the delimiter
 * after it. Line counting only moves forward through `counted`, so one cursor must be reused for
 * every call in order.
 */
#include "keyfit/job_items.h"

namespace keyfit {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDelimiter(char c) { return c == ',' || c == '\r' || c == '\n'; }

// Counts the line breaks before `end`: CR LF, CR and LF each end one line.
void countLines(JobItemCursor& cursor, size_t end) {
  for (; cursor.counted < end; ++cursor.counted) {
    const char c = cursor.bytes[cursor.counted];
    // A CR directly followed by LF is not counted, so only the LF ends that line and CR LF counts
    // once.
    const bool crBeforeLf = c == '\r' && cursor.counted + 1 < cursor.bytes.size() &&
                            cursor.bytes[cursor.counted + 1] == '\n';
    if ((c == '\r' && !crBeforeLf) || c == '\n')
      ++cursor.line;
  }
}

void skipDelimiter(JobItemCursor& cursor) {
  const std::string_view bytes = cursor.bytes;
  size_t& at = cursor.position;
  if (at >= bytes.size())
    return;
  // CR LF is one delimiter, so both bytes are skipped; a lone CR, LF or comma takes one step.
  if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n')
    ++at;
  ++at;
}

// A quoted item runs to the next double quote; the rest of its line up to a delimiter is lost.
std::string_view quotedItem(JobItemCursor& cursor) {
  const std::string_view bytes = cursor.bytes;
  const size_t start = cursor.position + 1;
  size_t close = bytes.find('"', start);
  // An unclosed quote takes the rest of the file: position becomes size + 1, which the loop and
  // skipDelimiter both treat as the end.
  if (close == std::string_view::npos)
    close = bytes.size();
  cursor.position = close + 1;
  while (cursor.position < bytes.size() && !isDelimiter(bytes[cursor.position]))
    ++cursor.position;
  skipDelimiter(cursor);
  return bytes.substr(start, close - start);
}

std::string_view plainItem(JobItemCursor& cursor) {
  const std::string_view bytes = cursor.bytes;
  const size_t start = cursor.position;
  while (cursor.position < bytes.size() && !isDelimiter(bytes[cursor.position]))
    ++cursor.position;
  size_t end = cursor.position;
  // Trailing blanks are trimmed here, and leading ones were skipped by nextJobItem, so "  ab \t,"
  // gives "ab".
  while (end > start && isBlank(bytes[end - 1]))
    --end;
  skipDelimiter(cursor);
  return bytes.substr(start, end - start);
}

}  // namespace

std::optional<JobItem> nextJobItem(JobItemCursor& cursor) {
  while (cursor.position < cursor.bytes.size() && isBlank(cursor.bytes[cursor.position]))
    ++cursor.position;
  // Only the end of the file gives nullopt: an item between two delimiters comes back as an empty
  // view, but a trailing delimiter adds no item.
  if (cursor.position >= cursor.bytes.size())
    return std::nullopt;
  // Lines are counted up to the item's first byte, after the blanks, so the item reports the line
  // it begins on.
  countLines(cursor, cursor.position);
  const int64_t line = cursor.line;
  const bool quoted = cursor.bytes[cursor.position] == '"';
  return JobItem{line, quoted ? quotedItem(cursor) : plainItem(cursor)};
}

}  // namespace keyfit
