/*
 * Defines the four PHS converters as frame::Converter records that the frame runs. Each record
 * pairs a program name with its convert step and its key list, and all four share kPhsKeyTable.
 */
#include "phs/converters.h"

#include "phs/phskeys_a/convert.h"
#include "phs/phskeys_b/convert.h"
#include "phs/phskeys_c/convert.h"
#include "phs/phskeys_d/convert.h"

namespace phs {

const frame::Converter kPhskeysA = {.programName = "phskeys_a",
                                    .step = phskeys_a::convert,
                                    .keyTable = kPhsKeyTable,
                                    .keys = phskeys_a::kKeys};
const frame::Converter kPhskeysB = {.programName = "phskeys_b",
                                    .step = phskeys_b::convert,
                                    .keyTable = kPhsKeyTable,
                                    .keys = phskeys_b::kKeys};
const frame::Converter kPhskeysC = {.programName = "phskeys_c",
                                    .step = phskeys_c::convert,
                                    .keyTable = kPhsKeyTable,
                                    .keys = phskeys_c::kKeys};
// Only phskeys_d gives a division-by-zero description, its own out-of-range text. The other three
// keep the field's default.
const frame::Converter kPhskeysD = {.programName = "phskeys_d",
                                    .step = phskeys_d::convert,
                                    .keyTable = kPhsKeyTable,
                                    .keys = phskeys_d::kKeys,
                                    .divisionByZeroDescription = phskeys_d::kOutOfRangeDescription};

}  // namespace phs
