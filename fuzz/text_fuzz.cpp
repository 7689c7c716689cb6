// Invariant: UTF-8 and UTF-16LE decoding (phone definition files with a byte-order mark) yield
// only Unicode scalar values, never more characters than there are bytes or units, and a
// text that encodes and decodes to itself. Where UTF-8 decoding needed no U+FFFD, encoding
// gives back the input bytes; lossless UTF-8 (POSIX names) always gives them back, and wide
// text (Windows names) comes back from UTF-16 unchanged.

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/text.h"
#include "fuzz/invariant.h"

namespace {

bool isScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void requireScalarValues(const std::u32string& text) {
  for (char32_t c : text)
    require(isScalarValue(c), "only scalar values");
  require(frame::decodeUtf8(frame::encodeUtf8(text)) == text, "text encodes to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::u32string fromUtf8 = frame::decodeUtf8(bytes);
  require(fromUtf8.size() <= bytes.size(), "at most one character per byte");
  requireScalarValues(fromUtf8);
  if (fromUtf8.find(U'\uFFFD') == std::u32string::npos)
    require(frame::encodeUtf8(fromUtf8) == bytes, "valid UTF-8 comes back");
  require(frame::encodeUtf8Lossless(frame::decodeUtf8Lossless(bytes)) == bytes,
          "every byte comes back from lossless UTF-8");
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  require(frame::encodeUtf16(frame::decodeUtf16(units)) == units, "wide text comes back");
  std::u32string fromUtf16 = frame::decodeUtf16Le(bytes);
  require(fromUtf16.size() <= (bytes.size() + 1) / 2, "at most one character per unit");
  requireScalarValues(fromUtf16);
  return 0;
}
