#pragma once

#include <filesystem>
#include <string>

// keyfit against the converters: what `keyfit melody` says of a melody must be what the
// converter does with it.
namespace testsupport {

// Runs the converter named by the argument text of a `keyfit melody CONVERTER ... FILE` run on a
// copy of FILE, and keyfit with --json on FILE; the converter lies beside `keyfit`. keyfit
// must pass exactly the melodies the converter converts, its "answer" must be the converter's
// failure message, and the earliest problem it lists (a failure before the first note, a
// refusal, the note limit, a failure after the last note) must be the note the converter
// names. Returns how they disagree, or an empty text. Scratch files go into `folder`.
std::string keyfitDisagreement(const std::filesystem::path& keyfit, const std::string& arguments,
                               const std::filesystem::path& folder);

}  // namespace testsupport
