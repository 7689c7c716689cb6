#include "frame/result_text.h"

#include <algorithm>

#include "frame/shift_jis.h"

namespace frame {

namespace {

// Characters gathered before they are encoded as one piece.
constexpr size_t kEncodeBatch = 4096;

}  // namespace

ResultText::ResultText(std::function<void(std::string_view)> sink, size_t blockSize)
    : sink_(std::move(sink)), blockSize_(blockSize) {}

void ResultText::append(std::u32string_view text) {
  tail_ += text;
  if (tail_.size() < kEncodeBatch + kHeldBack)
    return;
  encodeHeadOfTail(kHeldBack);
  if (sink_ && bytes_.size() >= blockSize_) {
    sink_(bytes_);
    bytes_.clear();
  }
}

void ResultText::dropLast(size_t count) {
  tail_.erase(tail_.size() - std::min(count, tail_.size()));
}

const std::string& ResultText::finish() {
  encodeHeadOfTail(0);
  if (sink_ && !bytes_.empty()) {
    sink_(bytes_);
    bytes_.clear();
  }
  return bytes_;
}

// Encodes all of the unencoded characters but the last `keep`.
void ResultText::encodeHeadOfTail(size_t keep) {
  const size_t head = tail_.size() - std::min(keep, tail_.size());
  appendShiftJis(bytes_, std::u32string_view(tail_).substr(0, head));
  tail_.erase(0, head);
}

}  // namespace frame
