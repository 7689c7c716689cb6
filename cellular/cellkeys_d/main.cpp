#include "cellular/cellkeys_d/digit_scan.h"
#include "cellular/pattern.h"

namespace {

// As cellkeys_c, with the move key placed by the previous digit key.
constexpr cellular::PatternRules kRules = {
    .bufferLength = 1024,
    .labelWidth = 2,
    .labelByNoteNumber = false,
    .advance = cellular::closingBracketsOf,
    .limitOffset = 0,
    .takesMoveKey = cellular::repeatsPreviousDigit,
    .afterLine = cellular::scanDigitKeys,
};

}  // namespace

int main(int argc, char** argv) {
  return cellular::runPatternConverter<kRules>("cellkeys_d", argc, argv);
}
