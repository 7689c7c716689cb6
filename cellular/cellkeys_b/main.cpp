#include "cellular/pattern.h"

namespace {

// Lines labelled by the note number, three characters wide; dotted notes take two slots.
constexpr cellular::PatternRules kRules = {
    .bufferLength = 1024,
    .labelWidth = 3,
    .labelByNoteNumber = true,
    .advance = cellular::slotsOf,
    .limitOffset = 1,
    .takesMoveKey = cellular::repeatsLineEnd,
    .afterLine = nullptr,
};

}  // namespace

int main(int argc, char** argv) {
  return cellular::runPatternConverter<kRules>("cellkeys_b", argc, argv);
}
