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
    .takesMoveKey = repeatsLineEnd,
    .afterLine = nullptr,
};

// Lines labelled by the note number, three characters wide; dotted notes take two slots.
constexpr PatternRules kRulesB = {
    .bufferLength = 1024,
    .labelWidth = 3,
    .labelByNoteNumber = true,
    .advance = slotsOf,
    .limitOffset = 1,
    .takesMoveKey = repeatsLineEnd,
    .afterLine = nullptr,
};

// Lines labelled by the number of the note's first key press; the limit counts key presses.
constexpr PatternRules kRulesC = {
    .bufferLength = 1024,
    .labelWidth = 2,
    .labelByNoteNumber = false,
    .advance = closingBracketsOf,
    .limitOffset = 0,
    .takesMoveKey = repeatsLineEnd,
    .afterLine = nullptr,
};

// As kRulesC, with the move key placed by the previous digit key.
constexpr PatternRules kRulesD = {
    .bufferLength = 1024,
    .labelWidth = 2,
    .labelByNoteNumber = false,
    .advance = closingBracketsOf,
    .limitOffset = 0,
    .takesMoveKey = repeatsPreviousDigit,
    .afterLine = scanDigitKeys,
};

template <const PatternRules& rules>
frame::ConversionResult byPattern(const frame::ExchangeJob& job, const frame::KeyTable& table,
                                  frame::RunState& state) {
  return convertByPattern(rules, job, table, state);
}

constexpr frame::KeyTableOptions keyTableOf(const PatternRules& rules) {
  return {rules.bufferLength, U"", false};
}

}  // namespace

const frame::Converter kCellkeysA = {"cellkeys_a", byPattern<kRulesA>, keyTableOf(kRulesA)};
const frame::Converter kCellkeysB = {"cellkeys_b", byPattern<kRulesB>, keyTableOf(kRulesB)};
const frame::Converter kCellkeysC = {"cellkeys_c", byPattern<kRulesC>, keyTableOf(kRulesC)};
const frame::Converter kCellkeysD = {"cellkeys_d", byPattern<kRulesD>, keyTableOf(kRulesD)};
const frame::Converter kCellkeysE = {"cellkeys_e", cellkeys_e::convert,
                                     cellkeys_e::kKeyTableOptions};

}  // namespace cellular
