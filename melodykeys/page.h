#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "melodykeys/run.h"

// The browser page's side of a run (the contract is in web/README.md): its request as JSON,
// the result as the JSON that `melodykeys --json` prints.
namespace melodykeys {

struct PageRequest {
  Request request;
  std::vector<std::string> problems;  // members of the wrong kind or out of range
};

// {"converter": "cellkeys_a", "format": "auto", "transpose": 0 | "auto", "approximate": false,
//  "tempo": null, "track": null, "phoneName": "phone.ini", "melodyName": "song.mml"}; members
// left out or null keep their defaults, unknown members are ignored.
PageRequest readPageRequest(std::string_view json);

// The result JSON text for a request of the page; a request with problems gives only errors.
std::string pageResult(std::string_view requestJson, std::string_view phoneBytes,
                       std::string_view melodyBytes);

}  // namespace melodykeys
