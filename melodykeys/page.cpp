/*
 * Reads the page's JSON request into a Request and runs it, giving the same result JSON as the
 * command line. readPageRequest starts from defaults, then readTexts and readNumbers overwrite
 * only members that are present and not null. Each unusable member adds a problem instead of
 * stopping the read. pageResult turns any problems into errors of an empty run, so no converter
 * runs and the page gets runJson's errors-only shape.
 */
#include "melodykeys/page.h"

#include <charconv>

#include "frame/text.h"
#include "keyfit/json_reader.h"
#include "melodykeys/output.h"

namespace melodykeys {

namespace {

using keyfit::Json;

// A whole number in [low, high], or empty.
std::optional<int> wholeNumber(const Json& value, int low, int high) {
  if (value.kind != Json::Kind::kNumber)
    return std::nullopt;
  int number = 0;
  const char* end = value.text.data() + value.text.size();
  auto [stop, error] = std::from_chars(value.text.data(), end, number);
  // Only a number whose whole text is an int in range passes. "12" does, but "12.0" and "1e2" fail
  // because from_chars stops at the '.' or 'e', and a value too big for int fails with an error.
  if (error != std::errc() || stop != end || number < low || number > high)
    return std::nullopt;
  return number;
}

// Reads member `key` with `take`, which says whether the value is of the right kind; a
// missing or null member is left alone.
template <typename Take>
void readMember(const Json& json, std::string_view key, PageRequest& read, Take take) {
  const Json* value = keyfit::findMember(json, key);
  // take may set the field before saying no (to a default, say), so it is the problem, not the
  // field, that marks a bad value.
  if (value && value->kind != Json::Kind::kNull && !take(*value))
    read.problems.push_back("the request's \"" + std::string(key) + "\" is not usable");
}

void readNumbers(const Json& json, PageRequest& read) {
  Request& request = read.request;
  readMember(json, "transpose", read, [&](const Json& value) {
    // "auto" turns on the automatic choice and leaves transpose at 0. Otherwise a whole number in
    // -1000..1000 is needed.
    request.transposeAuto = value.kind == Json::Kind::kString && value.text == "auto";
    std::optional<int> semitones = wholeNumber(value, -1000, 1000);
    request.transpose = semitones.value_or(0);
    return request.transposeAuto || semitones.has_value();
  });
  readMember(json, "tempo", read, [&](const Json& value) {
    request.tempo = wholeNumber(value, melody::kSlowestTempo, melody::kFastestTempo);
    return request.tempo.has_value();
  });
  readMember(json, "track", read, [&](const Json& value) {
    std::optional<int> track = wholeNumber(value, 0, 65535);
    request.track = track.value_or(0);
    return track.has_value();
  });
}

void readTexts(const Json& json, PageRequest& read) {
  Request& request = read.request;
  auto isString = [](const Json& value) { return value.kind == Json::Kind::kString; };
  readMember(json, "converter", read, [&](const Json& value) {
    request.converter = value.text;
    return isString(value);
  });
  readMember(json, "format", read, [&](const Json& value) {
    std::optional<InputFormat> format = inputFormatNamed(value.text);
    // An unknown name falls back to kAuto and is reported as a problem.
    request.format = format.value_or(InputFormat::kAuto);
    return isString(value) && format.has_value();
  });
  readMember(json, "approximate", read, [&](const Json& value) {
    request.approximate = value.boolean;
    return value.kind == Json::Kind::kBool;
  });
  readMember(json, "phoneName", read, [&](const Json& value) {
    request.phonePath = frame::decodeUtf8(value.text);
    return isString(value);
  });
  readMember(json, "melodyName", read, [&](const Json& value) {
    request.melodyName = value.text;
    return isString(value);
  });
}

}  // namespace

PageRequest readPageRequest(std::string_view json) {
  PageRequest read;
  // The default phone path, kept when the request has no usable phoneName.
  read.request.phonePath = U"phone.ini";
  std::optional<Json> document = keyfit::parseJson(json);
  if (!document || document->kind != Json::Kind::kObject) {
    read.problems.push_back("the request is not a JSON object");
    return read;
  }
  readTexts(*document, read);
  readNumbers(*document, read);
  return read;
}

std::string pageResult(std::string_view requestJson, std::string_view phoneBytes,
                       std::string_view melodyBytes) {
  PageRequest read = readPageRequest(requestJson);
  if (!read.problems.empty()) {
    // Each problem becomes an error with a default place. handset stays null, so runJson writes a
    // null converter.
    MelodyRun refused;
    for (const std::string& problem : read.problems)
      refused.errors.push_back({{}, problem});
    return keyfit::formatJson(runJson(refused));
  }
  return keyfit::formatJson(runJson(run(read.request, phoneBytes, melodyBytes)));
}

}  // namespace melodykeys
