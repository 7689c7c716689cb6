// Prints an exchange file (Shift_JIS) as UTF-8 text for a person to read:
//   show_answer FILE
#include <fstream>
#include <iostream>
#include <sstream>

#include "frame/shift_jis.h"
#include "frame/text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: show_answer FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "show_answer: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::u32string text = frame::decodeShiftJis(bytes.str());
  std::u32string lines;
  for (char32_t c : text)
    if (c != U'\r')
      lines += c;
  std::cout << frame::encodeUtf8(lines);
  return 0;
}
