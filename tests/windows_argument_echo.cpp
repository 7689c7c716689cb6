// Test helper: writes its argument text, as the platform layer takes it from the command
// line, in UTF-8 to the file that ARGUMENT_ECHO_FILE names; with ARGUMENT_ECHO_EACH set, each
// argument instead, on a line of its own.

#include <cstdlib>

#include "frame/platform.h"
#include "frame/text.h"

int main(int argc, char** argv) {
  const char* file = std::getenv("ARGUMENT_ECHO_FILE");
  if (file == nullptr)
    return 2;
  std::u32string text;
  if (std::getenv("ARGUMENT_ECHO_EACH") == nullptr)
    text = frame::platform::argumentText(argc, argv);
  else
    for (const std::u32string& argument : frame::platform::arguments(argc, argv))
      text += argument + U"\n";
  return frame::platform::writeWholeFile(frame::decodeUtf8(file), frame::encodeUtf8(text)) ? 1 : 0;
}
