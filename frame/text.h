#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace frame {

inline constexpr std::u32string_view kCrLf = U"\r\n";

// Plain decimal, with a minus sign for negative numbers.
std::u32string decimalText(int64_t number);

// Appends the label of a line: three blanks and the number, of which only the last `width`
// characters remain: 7 and 3 give "  7", 1234 and 3 give "234", 100 and 2 give "00".
void appendLineLabel(std::u32string& out, int64_t number, int width);

// The first `count` characters of `text` (all of it when shorter).
inline std::u32string_view leftChars(std::u32string_view text, size_t count) {
  return text.substr(0, count);
}
// The last `count` characters of `text` (all of it when shorter).
inline std::u32string_view rightChars(std::u32string_view text, size_t count) {
  return count >= text.size() ? text : text.substr(text.size() - count);
}

// The first three characters of a text, compared at once: equal values, equal beginnings.
// Each character takes 21 bits, enough for any in Unicode; a place past the end of a shorter
// text holds a value that no character has.
struct ShortText {
  uint64_t packed = 0;
  bool operator==(const ShortText& other) const = default;
};
// `chosen` when `choose`, else `other`, without a branch: which one changes from note to note.
inline ShortText select(bool choose, const ShortText& chosen, const ShortText& other) {
  const uint64_t mask = 0 - static_cast<uint64_t>(choose);
  return {(chosen.packed & mask) | (other.packed & ~mask)};
}
inline ShortText firstThree(std::u32string_view text) {
  constexpr uint64_t kNoCharacter = 0x1FFFFF;
  const auto at = [&](size_t i) -> uint64_t {
    return i < text.size() ? text[i] & kNoCharacter : kNoCharacter;
  };
  return {at(0) | at(1) << 21 | at(2) << 42};
}

// Number of places where `pattern` occurs, each found occurrence skipped whole.
int64_t countOccurrences(std::u32string_view text, std::u32string_view pattern);

// Letters A-Z lowered; every other character unchanged.
std::u32string asciiLower(std::u32string_view text);

// UTF-8 and UTF-16LE, for files that announce themselves with a byte-order mark.
// Bytes that do not decode give U+FFFD.
std::u32string decodeUtf8(std::string_view bytes);
std::u32string decodeUtf16Le(std::string_view bytes);
std::string encodeUtf8(std::u32string_view text);

// UTF-8 that keeps every byte, for names the system hands over as bytes (POSIX paths and
// arguments): a byte that is not part of a valid sequence decodes to its reserved code point,
// and encoding turns a reserved code point back into its byte, so that
// encodeUtf8Lossless(decodeUtf8Lossless(bytes)) == bytes for any bytes.
std::u32string decodeUtf8Lossless(std::string_view bytes);
std::string encodeUtf8Lossless(std::u32string_view text);

// UTF-16 code units, as Windows holds text. A surrogate without its partner passes through
// unchanged both ways, so every wide text comes back unchanged.
std::u16string encodeUtf16(std::u32string_view text);
std::u32string decodeUtf16(std::u16string_view units);

}  // namespace frame
