#pragma once

#include <string>
#include <string_view>

#include "keyfit/json.h"
#include "melodykeys/run.h"

// A run as a person reads it and as programs read it (the page's JSON, web/README.md).
namespace melodykeys {

inline constexpr int kConverted = 0;
inline constexpr int kRefused = 1;
inline constexpr int kUnusable = 2;  // a usage error, or a file that cannot be read or used

// 0 when the converter converts the job, 1 when it refuses it, 2 when there is no job.
int exitStatus(const MelodyRun& run);

struct Printed {
  std::string out;  // UTF-8, LF line ends
  std::string err;
  int status = kConverted;
};

// Standard output: the result text, one line per line. Standard error: the warnings and
// errors ("song.mml:3:14: ..."), or the converter's failure message and keyfit's report.
// `melodyName` names the melody file in front of them.
Printed runText(const MelodyRun& run, std::string_view melodyName);

// The result object of the page's contract: converter, errors, warnings, job, answer, report
// (only the first three when there are errors).
keyfit::Json runJson(const MelodyRun& run);

}  // namespace melodykeys
