#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The items of an exchange file as frame::parseExchangeJob splits them, each with the line it
// starts on, so that a report can point at the item that fails.
namespace keyfit {

struct JobItem {
  int64_t line;            // counted from 1
  std::string_view bytes;  // the item as the reader takes it (Shift_JIS, quotes removed)
};

// Where the reading of an exchange file stands.
struct JobItemCursor {
  std::string_view bytes;
  size_t position = 0;
  size_t counted = 0;  // line breaks are counted up to here
  int64_t line = 1;
};

// The next item; empty when the file ends first.
std::optional<JobItem> nextJobItem(JobItemCursor& cursor);

}  // namespace keyfit
