#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace frame {

// The result text of a conversion, encoded to Shift_JIS as it grows, so that it never exists
// whole as Unicode text. Its last characters stay unencoded for a while, so that a step may
// still take back up to kHeldBack of them.
class ResultText {
 public:
  static constexpr size_t kHeldBack = 8;

  // Without a sink every byte stays here; with one, the bytes are handed to it in blocks of
  // about `blockSize` as the text grows, and once more by finish().
  ResultText() = default;
  ResultText(std::function<void(std::string_view)> sink, size_t blockSize);

  void append(std::u32string_view text);
  // Removes the last `count` characters (at most kHeldBack; fewer when the text is shorter).
  void dropLast(size_t count);

  // Encodes what is held back; hands everything left to the sink. The bytes not handed on.
  const std::string& finish();

 private:
  void encodeHeadOfTail(size_t keep);

  std::string bytes_;
  std::u32string tail_;
  std::function<void(std::string_view)> sink_;
  size_t blockSize_ = 0;
};

}  // namespace frame
