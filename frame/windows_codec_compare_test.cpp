// Our code page 932 codec against the system's (MultiByteToWideChar, WideCharToMultiByte).

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "frame/shift_jis.h"

namespace frame {
namespace {

constexpr UINT kJapanese = 932;

std::string codeText(unsigned code) {
  char text[16];
  std::snprintf(text, sizeof text, code < 0x100 ? "%02X" : "%04X", code);
  return text;
}

std::string codeBytes(unsigned code) {
  if (code < 0x100)
    return std::string(1, static_cast<char>(code));
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

constexpr wchar_t kDefaultChar = 0x30FB;  // what the system gives for bytes it cannot decode

// The system's character for a byte or pair, or nothing when it has none. Wine flags 0xA0
// and 0xFD-0xFF as invalid and still decodes them (to U+F8F0-U+F8F3, as Windows does), so
// only a flagged byte that decodes to the default character counts as undecodable.
std::u16string systemDecoding(const std::string& bytes) {
  auto decode = [&](DWORD flags, wchar_t* out) {
    return MultiByteToWideChar(kJapanese, flags, bytes.data(), static_cast<int>(bytes.size()), out,
                               4);
  };
  wchar_t out[4];
  wchar_t checked[4];
  if (decode(0, out) != 1)
    return {};
  bool flagged = decode(MB_ERR_INVALID_CHARS, checked) != 1;
  if (flagged && out[0] == kDefaultChar)
    return {};
  return std::u16string(1, static_cast<char16_t>(out[0]));
}

std::string systemEncoding(char16_t c) {
  wchar_t in = static_cast<wchar_t>(c);
  char out[8];
  int size = WideCharToMultiByte(kJapanese, 0, &in, 1, out, sizeof out, nullptr, nullptr);
  return std::string(out, size > 0 ? static_cast<size_t>(size) : 0);
}

// Every single byte, and every pair that starts with a lead byte.
template <typename Visit>
void forEachCode(Visit visit) {
  for (unsigned code = 0; code <= 0xFF; ++code)
    visit(code, codeBytes(code));
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    if (!IsDBCSLeadByteEx(kJapanese, static_cast<BYTE>(lead)))
      continue;
    for (unsigned trail = 0; trail <= 0xFF; ++trail)
      visit(lead << 8 | trail, codeBytes(lead << 8 | trail));
  }
}

TEST(CodecCompare, SystemCodePageIsJapanese) { ASSERT_EQ(GetACP(), kJapanese); }

TEST(CodecCompare, DecodesEveryValidByteAndPairAsTheSystem) {
  int valid = 0;
  forEachCode([&](unsigned code, const std::string& bytes) {
    std::u16string expected = systemDecoding(bytes);
    if (expected.empty())
      return;
    ++valid;
    EXPECT_EQ(decodeShiftJis(bytes), std::u32string(1, expected[0]))
        << codeText(code) << ": system U+" << codeText(expected[0]);
  });
  EXPECT_GT(valid, 7000);
}

// Where the system gives its default character, we differ on purpose: each byte that starts
// no character travels as U+DC00 + byte, so that the bytes come back unchanged, and the next
// byte is read afresh.
TEST(CodecCompare, KeepsBytesTheSystemCannotDecode) {
  forEachCode([&](unsigned code, const std::string& bytes) {
    if (!systemDecoding(bytes).empty())
      return;
    std::u32string actual = decodeShiftJis(bytes);
    ASSERT_FALSE(actual.empty());
    EXPECT_EQ(actual[0], 0xDC00 + static_cast<unsigned char>(bytes[0])) << codeText(code);
    EXPECT_EQ(actual.substr(1), decodeShiftJis(bytes.substr(1))) << codeText(code);
    EXPECT_EQ(encodeShiftJis(actual), bytes) << codeText(code);
  });
}

TEST(CodecCompare, EncodesEveryDecodableCharacterAsTheSystem) {
  std::set<char16_t> characters;
  forEachCode([&](unsigned, const std::string& bytes) {
    std::u16string c = systemDecoding(bytes);
    if (!c.empty())
      characters.insert(c[0]);
  });
  for (char16_t c : characters)
    EXPECT_EQ(encodeShiftJis(std::u32string(1, c)), systemEncoding(c)) << "U+" << codeText(c);
}

}  // namespace
}  // namespace frame
