// Invariant: decoding then encoding gives back the input bytes, unless the input holds one of
// the codes that Windows writes otherwise (lead bytes 87, ED, EE, FA): then the bytes keep
// their length, and every decoded character, encoded alone, decodes to itself. (Not the whole
// text: a lone lead byte may pair with the code Windows writes instead; EE, EE 6E comes back
// as EE, FA xx, and EE FA is a character.) Encoding a text gives back, on decoding, one
// character for each character: itself, or "?" when it has no code. (The reserved code points
// of undecodable bytes are left out of the text side: they stand for single bytes.)

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/shift_jis.h"
#include "fuzz/invariant.h"

namespace {

void requireBytesComeBack(std::string_view bytes) {
  std::u32string text = frame::decodeShiftJis(bytes);
  std::string again = frame::encodeShiftJis(text);
  if (bytes.find_first_of("\x87\xED\xEE\xFA") == std::string_view::npos) {
    require(again == bytes, "decode then encode gives the bytes back");
    return;
  }
  require(again.size() == bytes.size(), "bytes keep their length");
  for (char32_t c : text) {
    std::u32string alone(1, c);
    require(frame::decodeShiftJis(frame::encodeShiftJis(alone)) == alone,
            "each character decodes to itself");
  }
}

void requireTextComesBack(std::string_view bytes) {
  std::u32string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t c = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1])
                                                            << 8;
    if (c < 0xDC80 || c > 0xDCFF)
      text += c;
  }
  std::u32string back = frame::decodeShiftJis(frame::encodeShiftJis(text));
  require(back.size() == text.size(), "one character for each character");
  for (size_t i = 0; i < text.size(); ++i)
    require(back[i] == text[i] || back[i] == U'?', "each character itself or ?");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  requireBytesComeBack(bytes);
  requireTextComesBack(bytes);
  return 0;
}
