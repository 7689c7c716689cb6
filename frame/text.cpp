#include "frame/text.h"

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

std::u32string lineLabel(int64_t number, int width) {
  std::u32string label;
  appendLineLabel(label, number, width);
  return label;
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

std::u32string_view leftChars(std::u32string_view text, size_t count) {
  return text.substr(0, count);
}

std::u32string_view rightChars(std::u32string_view text, size_t count) {
  return count >= text.size() ? text : text.substr(text.size() - count);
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

}  // namespace

std::u32string decodeUtf8(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    int length = utf8Length(lead);
    if (length == 0 || i + length > bytes.size()) {
      text += kReplacement;
      ++i;
      continue;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(bytes[i + k]);
      valid = valid && (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!valid || c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      text += kReplacement;
      ++i;
      continue;
    }
    text += c;
    i += length;
  }
  return text;
}

std::u32string decodeUtf16Le(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size() / 2);
  auto unitAt = [&](size_t i) -> char32_t {
    return static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
  };
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      char32_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        text += 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
        continue;
      }
    }
    text += (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacement : unit;
  }
  if (i < bytes.size())
    text += kReplacement;
  return text;
}

std::string encodeUtf8(std::u32string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char32_t c : text) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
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
  return bytes;
}

}  // namespace frame
