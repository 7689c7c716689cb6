#include "frame/shift_jis.h"

#include <cstddef>
#include <cstdint>

#include "frame/shift_jis_table.inc"
#include "frame/text.h"

namespace frame {

namespace {

constexpr uint16_t kUnknown = '?';

// The character of a lead and trail byte, or 0 when they make no pair.
char16_t pairChar(unsigned char lead, unsigned char trail) {
  if (trail < cp932::kFirstTrail || trail > cp932::kLastTrail)
    return 0;
  return cp932::kDoubleByteChars[cp932::kLeadRows[lead]][trail - cp932::kFirstTrail];
}

}  // namespace

uint16_t shiftJisCode(char32_t c) {
  if (c < 0x80)
    return static_cast<uint16_t>(c);
  if (isStrayByte(c))
    return static_cast<uint16_t>(c - kStrayByteBase);
  if (c > 0xFFFF)
    return kUnknown;
  const uint16_t code = cp932::kEncodePages[cp932::kEncodePageRows[c >> 8]][c & 0xFF];
  return code != 0 ? code : kUnknown;
}

std::u32string decodeShiftJis(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  const size_t size = bytes.size();
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x80 && i + 1 < size) {
      const char16_t pair = pairChar(byte, static_cast<unsigned char>(bytes[i + 1]));
      if (pair != 0) {
        text.push_back(pair);
        ++i;
        continue;
      }
    }
    text.push_back(cp932::kSingleByteChars[byte]);
  }
  return text;
}

std::string encodeShiftJis(std::u32string_view text) {
  std::string bytes;
  appendShiftJis(bytes, text);
  return bytes;
}

size_t shiftJisSizeBound(std::u32string_view text) {
  // A loop the compiler vectorizes: a result text runs to megabytes.
  size_t nonAscii = 0;
  for (const char32_t c : text)
    nonAscii += c >= 0x80;
  return text.size() + nonAscii;
}

void appendShiftJis(std::string& out, std::u32string_view text) {
  const size_t at = out.size();
  out.resize(at + shiftJisSizeBound(text));
  char* const start = out.data();
  char* next = start + at;
  for (const char32_t c : text) {
    if (c < 0x80) {
      *next++ = static_cast<char>(c);
      continue;
    }
    const uint16_t code = shiftJisCode(c);
    if (code >= 0x100)
      *next++ = static_cast<char>(code >> 8);
    *next++ = static_cast<char>(code & 0xFF);
  }
  out.resize(static_cast<size_t>(next - start));
}

int appendShiftJis(std::string& out, char32_t c) {
  const uint16_t code = shiftJisCode(c);
  if (code < 0x100) {
    out.push_back(static_cast<char>(code));
    return 1;
  }
  out.push_back(static_cast<char>(code >> 8));
  out.push_back(static_cast<char>(code & 0xFF));
  return 2;
}

}  // namespace frame
