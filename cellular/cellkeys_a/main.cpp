/*
 * Passes the command line, as text, and converter kCellkeysA to frame::runConverter, returning its
 * result as the exit status.
 */
#include "cellular/converters.h"
#include "frame/platform.h"

int main(int argc, char** argv) {
  return frame::runConverter(frame::platform::argumentText(argc, argv), cellular::kCellkeysA);
}
