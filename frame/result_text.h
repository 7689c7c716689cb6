#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace frame {

// "000" to "999", the digits of line labels.
inline constexpr std::array<std::array<char, 3>, 1000> kThreeDigits = [] {
  std::array<std::array<char, 3>, 1000> digits{};
  for (int i = 0; i < 1000; ++i) {
    digits[i] = {static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                 static_cast<char>('0' + i % 10)};
  }
  return digits;
}();

// The result text of a conversion, encoded to Shift_JIS as it grows, so that it never exists
// whole as Unicode text. What is appended stays appended: a step that may still change its
// last line holds that line back itself.
class ResultText {
 public:
  // Without a sink every byte stays here; with one, the bytes are handed to it in blocks of
  // about `blockSize` as the text grows, and the rest by finish().
  ResultText() = default;
  ResultText(std::function<void(std::string_view)> sink, size_t blockSize);

  void append(std::u32string_view text);

  // Text already in Shift_JIS, such as a key text encoded once for the whole run.
  void appendEncoded(std::string_view bytes) {
    makeRoom(bytes.size());
    if (!bytes.empty())
      std::memcpy(bytes_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
    if (sink_ && size_ >= blockSize_)
      handOn();
  }

  // A line label as appendLineLabel writes it (see text.h).
  void appendLabel(int64_t number, int width) { appendLabeled(number, width, {}); }

  // A line label and the text in Shift_JIS that follows it, the usual note line.
  void appendLabeled(int64_t number, int width, std::string_view bytes) {
    if (number < 0 || width < 1 || width > 3) {
      appendOtherLabel(number, width);
      appendEncoded(bytes);
      return;
    }
    // The number in three columns, blanks in front of a short one; its last `width` remain.
    std::array<char, 3> column = kThreeDigits[number % 1000];
    if (number < 100)
      column[0] = ' ';
    if (number < 10)
      column[1] = ' ';
    makeRoom(3 + bytes.size());
    char* const out = bytes_.get() + size_;
    for (int i = 0; i < width; ++i)
      out[i] = column[3 - width + i];
    if (!bytes.empty())
      std::memcpy(out + width, bytes.data(), bytes.size());
    size_ += static_cast<size_t>(width) + bytes.size();
    if (sink_ && size_ >= blockSize_)
      handOn();
  }

  // Hands everything left to the sink. The bytes not handed on.
  std::string_view finish();

 private:
  void appendOtherLabel(int64_t number, int width);
  void makeRoom(size_t more) {
    if (size_ + more > capacity_)
      grow(more);
  }
  void grow(size_t more);
  void handOn();

  // A plain buffer rather than a string: appending writes no byte twice.
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  std::function<void(std::string_view)> sink_;
  size_t blockSize_ = 0;
};

}  // namespace frame
