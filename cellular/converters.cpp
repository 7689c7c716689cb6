#include "cellular/converters.h"

#include "cellular/cellkeys_d/digit_scan.h"
#include "cellular/cellkeys_e/convert.h"
#include "cellular/pattern.h"

namespace cellular {

namespace {

// Lines labelled by the position in eighth notes, two characters wide.
constexpr PatternRules kRulesA = {
    .bufferLength = 64,
    .labelWidth = 2,
    .labelByNoteNumber = false,
    .advance = eighthsOf,
    .limitOffset = 1,
    .moveKeyProbe = firstThreeChars,
    .keyTextMark = nullptr,
};

// Lines labelled by the note number, three characters wide; dotted notes take two slots.
constexpr PatternRules kRulesB = {
    .bufferLength = 1024,
    .labelWidth = 3,
    .labelByNoteNumber = true,
    .advance = slotsOf,
    .limitOffset = 1,
    .moveKeyProbe = firstThreeChars,
    .keyTextMark = nullptr,
};

// Lines labelled by the number of the note's first key press; the limit counts key presses.
constexpr PatternRules kRulesC = {
    .bufferLength = 1024,
    .labelWidth = 2,
    .labelByNoteNumber = false,
    .advance = closingBracketsOf,
    .limitOffset = 0,
    .moveKeyProbe = firstThreeChars,
    .keyTextMark = nullptr,
};

// As kRulesC, with the move key placed by the previous digit key.
constexpr PatternRules kRulesD = {
    .bufferLength = 1024,
    .labelWidth = 2,
    .labelByNoteNumber = false,
    .advance = closingBracketsOf,
    .limitOffset = 0,
    .moveKeyProbe = secondChar,
    .keyTextMark = lastDigitKey,
};

template <const PatternRules& rules>
std::optional<frame::ConversionFailure> byPattern(const frame::StepInput& input,
                                                  frame::ResultText& text, frame::RunState& state) {
  return convertByPattern(rules, input, text, state);
}

template <const PatternRules& rules>
constexpr frame::Converter patternConverter(std::string_view programName) {
  return {.programName = programName,
          .step = byPattern<rules>,
          .keyTable = {rules.bufferLength, U"", false},
          .keys = kPatternKeys};
}

}  // namespace

const frame::Converter kCellkeysA = patternConverter<kRulesA>("cellkeys_a");
const frame::Converter kCellkeysB = patternConverter<kRulesB>("cellkeys_b");
const frame::Converter kCellkeysC = patternConverter<kRulesC>("cellkeys_c");
const frame::Converter kCellkeysD = patternConverter<kRulesD>("cellkeys_d");
const frame::Converter kCellkeysE = {.programName = "cellkeys_e",
                                     .step = cellkeys_e::convert,
                                     .keyTable = cellkeys_e::kKeyTableOptions,
                                     .keys = cellkeys_e::kKeys};

}  // namespace cellular
