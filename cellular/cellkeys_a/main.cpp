#include "cellular/pattern.h"

namespace {

// Lines labelled by the position in eighth notes, two characters wide.
constexpr cellular::PatternRules kRules = {
    .bufferLength = 64,
    .labelWidth = 2,
    .labelByNoteNumber = false,
    .advance = cellular::eighthsOf,
    .limitOffset = 1,
    .takesMoveKey = cellular::repeatsLineEnd,
    .afterLine = nullptr,
};

}  // namespace

int main(int argc, char** argv) {
  return cellular::runPatternConverter<kRules>("cellkeys_a", argc, argv);
}
