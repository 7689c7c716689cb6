// Prints an exchange file (Shift_JIS) as UTF-8 text for a person to read:
//   show_answer FILE
#include <cstdio>
#include <string>
#include <vector>

#include "frame/platform.h"
#include "frame/shift_jis.h"
#include "frame/text.h"

int main(int argc, char** argv) {
  std::vector<std::u32string> arguments = frame::platform::arguments(argc, argv);
  if (arguments.size() != 1) {
    std::fputs("usage: show_answer FILE\n", stderr);
    return 2;
  }
  frame::platform::FileContent content = frame::platform::readWholeFile(arguments[0]);
  if (content.failure) {
    std::string line = "show_answer: cannot read " + frame::encodeUtf8Lossless(arguments[0]) +
                       ": " + frame::encodeUtf8(frame::failureDescription(*content.failure)) + "\n";
    std::fputs(line.c_str(), stderr);
    return 1;
  }
  std::u32string text = frame::decodeShiftJis(content.bytes);
  std::erase(text, U'\r');
  // A failure record ends without a line break; the terminal's next line should not follow it.
  if (!text.empty() && text.back() != U'\n')
    text += U'\n';
  std::string lines = frame::encodeUtf8(text);
  std::fwrite(lines.data(), 1, lines.size(), stdout);
  return 0;
}
