#pragma once

#include <optional>
#include <string_view>

#include "keyfit/json.h"

// Reads JSON text back into the document model that keyfit writes its reports in.
namespace keyfit {

// One JSON document, blanks around it allowed. Numbers keep their text as written; strings
// come out as UTF-8 (a \u escape of a surrogate pair gives its one character). nullopt when
// the text is not exactly one document.
std::optional<Json> parseJson(std::string_view text);

// The member `key` of an object; nullptr when it has none (or `value` is no object).
const Json* findMember(const Json& value, std::string_view key);

}  // namespace keyfit
