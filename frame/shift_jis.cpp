#include "frame/shift_jis.h"

#include <algorithm>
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
  decodeShiftJis(bytes, text);
  return text;
}

void decodeShiftJis(std::string_view bytes, std::u32string& text) {
  // Never more characters than bytes: the text is written in place and cut to its length.
  text.resize(bytes.size());
  char32_t* out = text.data();
  const size_t size = bytes.size();
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x80 && i + 1 < size) {
      const char16_t pair = pairChar(byte, static_cast<unsigned char>(bytes[i + 1]));
      if (pair != 0) {
        *out++ = pair;
        ++i;
        continue;
      }
    }
    *out++ = cp932::kSingleByteChars[byte];
  }
  text.resize(static_cast<size_t>(out - text.data()));
}

std::string encodeShiftJis(std::u32string_view text) {
  std::string bytes;
  encodeShiftJis(text, bytes);
  return bytes;
}

void encodeShiftJis(std::u32string_view text, std::string& bytes) {
  // The usual text of ASCII alone is narrowed in one pass, as it is checked; any other is
  // written again with room for two bytes a character.
  bytes.resize(text.size());
  char* out = bytes.data();
  char32_t all = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    all |= text[i];
    out[i] = static_cast<char>(text[i]);
  }
  if (all < 0x80)
    return;
  bytes.resize(2 * text.size());
  bytes.resize(static_cast<size_t>(writeShiftJis(bytes.data(), text) - bytes.data()));
}

char* writeShiftJis(char* out, std::u32string_view text) {
  // Texts are mostly ASCII: such a text is narrowed in a loop the compiler vectorizes.
  char32_t all = 0;
  for (const char32_t c : text)
    all |= c;
  if (all < 0x80) {
    for (size_t i = 0; i < text.size(); ++i)
      out[i] = static_cast<char>(text[i]);
    return out + text.size();
  }
  for (const char32_t c : text) {
    const uint16_t code = shiftJisCode(c);
    if (code >= 0x100)
      *out++ = static_cast<char>(code >> 8);
    *out++ = static_cast<char>(code & 0xFF);
  }
  return out;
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
