#include "cellular/pattern.h"

namespace {

// Lines labelled by the number of the note's first key press; the limit counts key presses.
constexpr cellular::PatternRules kRules = {
    .bufferLength = 1024,
    .labelWidth = 2,
    .labelByNoteNumber = false,
    .advance = cellular::closingBracketsOf,
    .limitOffset = 0,
    .takesMoveKey = cellular::repeatsLineEnd,
    .afterLine = nullptr,
};

}  // namespace

int main(int argc, char** argv) {
  return cellular::runPatternConverter<kRules>("cellkeys_c", argc, argv);
}
