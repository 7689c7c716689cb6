/*
 * Implements TextScanner: a position in a text, kept together with the current line and where that
 * line began, so every error and note can name its line and column. Errors go into a vector that
 * the caller owns and that is shared across the whole read.
 */
#include "melody/text_scanner.h"

#include <algorithm>

#include "melody/notation.h"

namespace melody {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

TextScanner::TextScanner(std::string_view text, std::vector<MelodyError>& errors)
    : text_(text), errors_(errors), end_(text.size()) {
  // The mark is skipped and lineStart_ moves with it, so the first byte after the mark is column
  // 1.
  if (text.starts_with(kByteOrderMark))
    pos_ = lineStart_ = kByteOrderMark.size();
}

char TextScanner::peek() const { return atEnd() ? '\0' : asciiLower(text_[pos_]); }

void TextScanner::advance() {
  if (atEnd())
    return;
  char c = text_[pos_++];
  // In CR LF the CR does not end the line; the LF after it does, so the pair counts as one break.
  bool crLf = c == '\r' && pos_ < text_.size() && text_[pos_] == '\n';
  if (c == '\n' || (c == '\r' && !crLf)) {
    ++line_;
    lineStart_ = pos_;
  }
}

bool TextScanner::take(char c) {
  // peek lowers letters, so take('c') also takes 'C', while take('C') never matches.
  if (atEnd() || peek() != c)
    return false;
  advance();
  return true;
}

void TextScanner::skipBlanks() {
  // Tests raw bytes, not the lowered byte that peek gives.
  while (!atEnd() && isBlank(text_[pos_]))
    advance();
}

void TextScanner::skipTo(std::string_view stops) {
  while (!atEnd() && stops.find(text_[pos_]) == std::string_view::npos)
    advance();
}

Place TextScanner::place() const { return {line_, static_cast<int>(pos_ - lineStart_ + 1), -1}; }

std::optional<int64_t> TextScanner::number() {
  if (atEnd() || text_[pos_] < '0' || text_[pos_] > '9')
    return std::nullopt;
  int64_t value = 0;
  while (!atEnd() && text_[pos_] >= '0' && text_[pos_] <= '9') {
    // Saturating keeps a long run of digits from overflowing.
    value = std::min(value * 10 + (text_[pos_] - '0'), kNumberCeiling);
    advance();
  }
  return value;
}

std::string TextScanner::found() const { return atEnd() ? "the end" : byteName(text_[pos_]); }

void TextScanner::error(Place at, std::string message) {
  errors_.push_back({at, std::move(message)});
  // The count covers every error in the shared vector. At 100, one closing error is added and pos_
  // jumps to end_, so atEnd is true and the readers' loops end.
  if (errors_.size() < kMaxSyntaxErrors)
    return;
  errors_.push_back({place(), "too many errors: reading stops here"});
  pos_ = end_;
}

}  // namespace melody
