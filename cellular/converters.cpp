/*
 * Defines the five cellular converters: four run the shared pattern step, each made for its own
 * rules, and cellkeys_e runs its own step, key table options and keys.
 */
#include "cellular/converters.h"

#include "cellular/cellkeys_e/convert.h"
#include "cellular/pattern.h"

namespace cellular {

namespace {

// The key table is sized by the rules' buffer length, and every pattern converter reads the same
// pattern keys.
template <const PatternRules& rules>
constexpr frame::Converter patternConverter(std::string_view programName) {
  return {.programName = programName,
          .step = convertByPattern<rules>,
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
