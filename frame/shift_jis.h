#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace frame {

// Code page 932 (Shift_JIS as Windows has it), table-driven and portable.
//
// Decoding maps every valid single byte and double-byte pair as Windows does. A byte that
// does not start a valid character comes out as the reserved code point U+DC00 + byte (in
// U+DC80..U+DCFF), and decoding goes on with the next byte, so a lone lead byte never
// swallows what follows it.
//
// Encoding maps every character that decoding can yield back to the code Windows gives it
// (for characters with two codes: the IBM extensions to FA-FC, the NEC row 13 duplicates to
// their JIS codes). A reserved code point gives its byte back, so decode then encode returns
// the input bytes unchanged, unless they hold one of the codes that Windows itself writes
// otherwise (rows ED and EE, and the duplicates in rows 87 and FA). A character without a
// code becomes "?".
std::u32string decodeShiftJis(std::string_view bytes);
// The same into `text`, whose room is used again.
void decodeShiftJis(std::string_view bytes, std::u32string& text);

// The reserved code points that carry a stray byte: U+DC00 + byte, for bytes 80 to FF, so that
// the byte comes back unchanged when the text is encoded again (in Shift_JIS, and in the
// lossless UTF-8 of paths). A byte below 80 is always a character of its own.
inline constexpr char32_t kStrayByteBase = 0xDC00;
inline constexpr char32_t strayByte(unsigned char byte) { return kStrayByteBase + byte; }
inline constexpr bool isStrayByte(char32_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

std::string encodeShiftJis(std::u32string_view text);
// The same into `bytes`, which keeps its memory for the next text.
void encodeShiftJis(std::u32string_view text, std::string& bytes);

// The code of one character: one byte below 0x100, else lead byte << 8 | trail byte.
uint16_t shiftJisCode(char32_t c);

// Appends the code of one character; returns the number of bytes appended (1 or 2).
int appendShiftJis(std::string& out, char32_t c);

// Writes the codes of `text` from `out` on, which has room for two bytes a character;
// returns the end of what it wrote.
char* writeShiftJis(char* out, std::u32string_view text);

}  // namespace frame
