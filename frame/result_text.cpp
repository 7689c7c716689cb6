#include "frame/result_text.h"

#include <algorithm>
#include <cstring>

#include "frame/failure.h"
#include "frame/shift_jis.h"
#include "frame/text.h"

namespace frame {

ResultText::ResultText(std::function<void(std::string_view)> sink, size_t blockSize)
    : sink_(std::move(sink)), blockSize_(blockSize), handOnSize_(sink_ ? blockSize : SIZE_MAX) {}

void ResultText::append(std::u32string_view text) {
  makeRoom(2 * text.size());
  size_ = static_cast<size_t>(writeShiftJis(bytes_.get() + size_, text) - bytes_.get());
  if (size_ >= handOnSize_)
    handOn();
}

std::string_view ResultText::finish() {
  if (dropping_)
    fail(FailureKind::kInternalError);
  if (sink_)
    handOn();
  return std::string_view(bytes_.get(), size_);
}

void ResultText::appendOtherLabeled(int64_t number, int width, std::string_view bytes) {
  std::u32string label;
  appendLineLabel(label, number, width);
  append(label);
  appendEncoded(bytes);
}

namespace {

// Copies `part` to `out`; returns its end. Parts are mostly a few bytes long: they are copied
// in words and a few fixed-size moves rather than by a library call each.
char* copyPart(char* out, std::string_view part) {
  const char* in = part.data();
  size_t left = part.size();
  for (; left >= 8; left -= 8, in += 8, out += 8)
    std::memcpy(out, in, 8);
  if (left & 4) {
    std::memcpy(out, in, 4);
    in += 4;
    out += 4;
  }
  if (left & 2) {
    std::memcpy(out, in, 2);
    in += 2;
    out += 2;
  }
  if (left & 1)
    *out++ = *in;
  return out;
}

}  // namespace

LinePiece LinePieces::add(std::initializer_list<std::string_view> parts) {
  // Pieces are a few bytes long; a block takes a few hundred of them.
  constexpr size_t kBlockSize = 16 * 1024;
  size_t size = 0;
  for (std::string_view part : parts)
    size += part.size();
  if (size == 0)
    return LinePiece();
  if (size > left_) {
    const size_t blockSize = std::max(kBlockSize, size);
    // Not cleared: the bytes past a piece that a move copies along are overwritten or lie past
    // the end of the text, and a page of the block is only touched once a piece needs it.
    blocks_.emplace_back(new char[blockSize + kPieceMoveSize]);
    free_ = blocks_.back().get();
    left_ = blockSize;
  }
  const LinePiece piece(free_, size);
  for (std::string_view part : parts)
    free_ = copyPart(free_, part);
  left_ -= size;
  return piece;
}

void ResultText::grow(size_t more) {
  // A text handed on in blocks hands on what it has rather than grow past a block: blocks
  // stay about blockSize, and so does the memory they take.
  if (handOnSize_ != SIZE_MAX && size_ > 0) {
    handOn();
    if (more <= capacity_)
      return;
  }
  const size_t capacity = std::max({size_ + more, 2 * capacity_, blockSize_ + 64});
  std::unique_ptr<char[]> bytes(new char[capacity]);
  if (size_ > 0)
    std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  capacity_ = capacity;
}

void ResultText::handOn() {
  if (!dropping_)
    sink_(std::string_view(bytes_.get(), size_));
  size_ = 0;
}

void ResultText::dropAll() {
  dropping_ = true;
  size_ = 0;
  // Dropped in blocks, so that a long text takes no more memory than a block.
  if (blockSize_ == 0)
    blockSize_ = 64 * 1024;
  handOnSize_ = blockSize_;
}

}  // namespace frame
