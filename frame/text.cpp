#include "frame/text.h"

#include "frame/shift_jis.h"

#include <algorithm>

namespace frame {

namespace {

// Room for a sign and the 19 digits of the largest 64-bit magnitude.
constexpr size_t kDecimalRoom = 20;

// Writes `number` in decimal so that it ends just before `end`; returns where it starts.
char32_t* writeDecimal(int64_t number, char32_t* end) {
  // Work on the magnitude as unsigned so that the most negative value has one too.
  uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : number;
  char32_t* start = end;
  do {
    *--start = static_cast<char32_t>(U'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0)
    *--start = U'-';
  return start;
}

}  // namespace

std::u32string decimalText(int64_t number) {
  char32_t buffer[kDecimalRoom];
  char32_t* end = buffer + kDecimalRoom;
  return std::u32string(writeDecimal(number, end), end);
}

// Every note line has a label: it is written in place, without a string of its own.
void appendLineLabel(std::u32string& out, int64_t number, int width) {
  // The three blanks cover whatever digits do not reach.
  if (number >= 0 && width >= 0 && width <= 3) {
    const size_t start = out.size();
    out.append(static_cast<size_t>(width), U' ');
    for (size_t at = out.size(); at > start; number /= 10) {
      out[--at] = static_cast<char32_t>(U'0' + number % 10);
      if (number < 10)
        break;
    }
    return;
  }
  char32_t buffer[3 + kDecimalRoom];
  char32_t* end = buffer + 3 + kDecimalRoom;
  char32_t* start = writeDecimal(number, end) - 3;
  std::fill(start, start + 3, U' ');
  out += rightChars(std::u32string_view(start, end - start), width);
}

int64_t countOccurrences(std::u32string_view text, std::u32string_view pattern) {
  int64_t count = 0;
  for (size_t at = text.find(pattern); at != std::u32string_view::npos;
       at = text.find(pattern, at + pattern.size()))
    ++count;
  return count;
}

std::u32string asciiLower(std::u32string_view text) {
  std::u32string lowered(text);
  for (char32_t& c : lowered)
    if (c >= U'A' && c <= U'Z')
      c += U'a' - U'A';
  return lowered;
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the UTF-8 sequence that starts with `lead`, 0 when it cannot start one.
int utf8Length(unsigned char lead) {
  if (lead < 0x80)
    return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  return 0;
}

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The character of the valid sequence at `i`, and its length; length 0 when none starts there.
struct Utf8Sequence {
  char32_t c;
  int length;
};
Utf8Sequence utf8SequenceAt(std::string_view bytes, size_t i) {
  auto lead = static_cast<unsigned char>(bytes[i]);
  int length = utf8Length(lead);
  if (length == 0 || i + length > bytes.size())
    return {0, 0};
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    auto next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80)
      return {0, 0};
    c = (c << 6) | (next & 0x3F);
  }
  // Only the shortest form of a character is valid, and surrogates are no characters.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || isSurrogate(c))
    return {0, 0};
  return {c, length};
}

// Decodes valid sequences; each other byte becomes invalidByte(byte).
template <typename InvalidByte>
std::u32string decodeUtf8With(std::string_view bytes, InvalidByte invalidByte) {
  std::u32string text;
  text.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    Utf8Sequence sequence = utf8SequenceAt(bytes, i);
    if (sequence.length == 0) {
      text += invalidByte(static_cast<unsigned char>(bytes[i]));
      ++i;
      continue;
    }
    text += sequence.c;
    i += sequence.length;
  }
  return text;
}

void appendUtf8(std::string& bytes, char32_t c) {
  if (c > 0x10FFFF || isSurrogate(c))
    c = kReplacement;
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += static_cast<char>(0xC0 | c >> 6);
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes += static_cast<char>(0xE0 | c >> 12);
    bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | c >> 18);
    bytes += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::u32string decodeUtf8(std::string_view bytes) {
  return decodeUtf8With(bytes, [](unsigned char) { return kReplacement; });
}

std::u32string decodeUtf8Lossless(std::string_view bytes) {
  // Bytes below 0x80 always decode, so only 0x80-0xFF reach the reserved code points.
  return decodeUtf8With(bytes, [](unsigned char byte) { return strayByte(byte); });
}

std::string encodeUtf8(std::u32string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char32_t c : text)
    appendUtf8(bytes, c);
  return bytes;
}

std::string encodeUtf8Lossless(std::u32string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char32_t c : text) {
    if (isStrayByte(c))
      bytes += static_cast<char>(c - kStrayByteBase);
    else
      appendUtf8(bytes, c);
  }
  return bytes;
}

std::u16string encodeUtf16(std::u32string_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (char32_t c : text) {
    if (c > 0x10FFFF)
      c = kReplacement;
    if (c > 0xFFFF) {
      c -= 0x10000;
      units += static_cast<char16_t>(0xD800 + (c >> 10));
      units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
  }
  return units;
}

std::u32string decodeUtf16(std::u16string_view units) {
  std::u32string text;
  text.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    char32_t next = i + 1 < units.size() ? units[i + 1] : 0;
    if (c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
      ++i;
    }
    text += c;
  }
  return text;
}

std::u32string decodeUtf16Le(std::string_view bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  // In a file, a surrogate without its partner is a broken character.
  std::u32string text = decodeUtf16(units);
  for (char32_t& c : text)
    if (isSurrogate(c))
      c = kReplacement;
  if (bytes.size() % 2 != 0)
    text += kReplacement;
  return text;
}

}  // namespace frame
