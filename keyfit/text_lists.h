#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/text.h"

// How the text reports show lists and numbers: long lists are cut, so that a report on any file
// stays short enough to read.
namespace keyfit {

// The most items of one list the text shows; the rest are counted.
inline constexpr size_t kShownItems = 20;

// "  ... and 7 more lines" CR LF-free, for the items a list leaves out; empty when none.
std::u32string moreLine(size_t total, std::u32string_view noun);

// The first kShownItems items, one line each as `line` writes it, and a count of the rest.
template <typename Item, typename Line>
std::u32string shownLines(const std::vector<Item>& items, Line line, std::u32string_view noun) {
  std::u32string text;
  for (size_t i = 0; i < items.size() && i < kShownItems; ++i)
    text += line(items[i]);
  return text + moreLine(items.size(), noun);
}

// The most characters of a line or value from a file the text shows.
inline constexpr size_t kShownCharacters = 80;

// `text` for a terminal: control characters other than the tab, and bytes that decode to no
// character, as "\x1B" (a control character by its low byte); cut after `limit` characters
// with "..." behind.
std::u32string shownText(std::u32string_view text, size_t limit = kShownCharacters);

// "a, b, c" for at most kShownItems names, then ", and 7 more".
std::u32string joinedNames(const std::vector<std::u32string>& names);

// "note 5", "notes 5, 7-9": runs of notes as ranges, at most kShownItems of them.
std::u32string noteList(const std::vector<int64_t>& notes);

// A tempo with at most three decimals, rounded ("133.333" for "133.333333333333"); a text that
// is no number stays as it is.
std::u32string tempoText(std::u32string_view tempo);

}  // namespace keyfit
