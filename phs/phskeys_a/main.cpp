/*
 * Runs the profile a converter on the command-line arguments.
 */
#include "frame/platform.h"
#include "phs/converters.h"

int main(int argc, char** argv) {
  return frame::runConverter(frame::platform::argumentText(argc, argv), phs::kPhskeysA);
}
