/*
 * Runs the cellkeys_e step with its key table options on the program's arguments.
 */
#include "cellular/cellkeys_e/convert.h"
#include "frame/platform.h"

int main(int argc, char** argv) {
  return frame::runConverter(
      frame::platform::argumentText(argc, argv),
      {"cellkeys_e", cellular::cellkeys_e::convert, cellular::cellkeys_e::kKeyTableOptions});
}
