#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "melody/melody.h"

// `melodykeys export`: a job's melody written as a melody file.
namespace melodykeys {

struct Exported {
  std::string bytes;                        // the file, when there are no errors
  std::vector<melody::MelodyError> errors;  // what stops the job from being written
};

// The melody of the exchange file `jobBytes` (tempo and note codes 1 to N) as `format`. The
// tempo must be a whole number in the format's range and every code a note code; reading the
// file back gives the same tempo and codes.
Exported exportJob(std::string_view jobBytes, melody::Format format);

}  // namespace melodykeys
