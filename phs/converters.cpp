#include "phs/converters.h"

#include "phs/phskeys_a/convert.h"
#include "phs/phskeys_b/convert.h"
#include "phs/phskeys_c/convert.h"
#include "phs/phskeys_d/convert.h"

namespace phs {

const frame::Converter kPhskeysA = {"phskeys_a", phskeys_a::convert, kPhsKeyTable};
const frame::Converter kPhskeysB = {"phskeys_b", phskeys_b::convert, kPhsKeyTable};
const frame::Converter kPhskeysC = {"phskeys_c", phskeys_c::convert, kPhsKeyTable};
const frame::Converter kPhskeysD = {"phskeys_d", phskeys_d::convert, kPhsKeyTable,
                                    phskeys_d::kOutOfRangeDescription};

}  // namespace phs
