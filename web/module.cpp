// The browser page's WebAssembly module: one conversion per call, a JSON request in and a
// JSON result out (the contract is in web/README.md).
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/exchange.h"
#include "frame/number.h"
#include "frame/run.h"
#include "frame/shift_jis.h"
#include "frame/text.h"
#include "keyfit/json.h"
#include "keyfit/melody.h"
#include "keyfit/output.h"
#include "keyfit/transpose.h"
#include "keyfit/tryout.h"

namespace {

using keyfit::Json;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The members of a flat JSON object: strings with their escapes resolved, anything else as
// written; null members are left out.
std::map<std::string, std::string> readRequest(std::string_view json) {
  std::map<std::string, std::string> members;
  size_t at = 0;
  auto skipBlanks = [&] {
    while (at < json.size() && std::strchr(" \t\r\n{,:", json[at]))
      ++at;
  };
  auto readString = [&] {
    std::u32string text;
    for (++at; at < json.size() && json[at] != '"'; ++at) {
      if (json[at] != '\\') {
        size_t end = at + 1;
        while (end < json.size() && (json[end] & 0xC0) == 0x80)
          ++end;
        text += frame::decodeUtf8(json.substr(at, end - at));
        at = end - 1;
      } else if (json[++at] == 'u') {
        text += static_cast<char32_t>(
            std::strtoul(std::string(json.substr(at + 1, 4)).c_str(), nullptr, 16));
        at += 4;
      } else {
        text +=
            std::u32string_view(U"\"\\/\b\f\n\r\t")[std::string_view("\"\\/bfnrt").find(json[at])];
      }
    }
    ++at;
    return frame::encodeUtf8(text);
  };
  for (skipBlanks(); at < json.size() && json[at] == '"'; skipBlanks()) {
    std::string key = readString();
    skipBlanks();
    if (at < json.size() && json[at] == '"') {
      members[key] = readString();
      continue;
    }
    size_t end = json.find_first_of(",}", at);
    std::string value(json.substr(at, end - at));
    while (!value.empty() && value.back() == ' ')
      value.pop_back();
    if (value != "null")
      members[key] = value;
    at = end;
  }
  return members;
}

std::string base64(std::string_view bytes) {
  constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size())
      group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size())
      group |= static_cast<uint8_t>(bytes[i + 2]);
    for (size_t digit = 0; digit < 4; ++digit)
      out += i + digit <= bytes.size() ? kDigits[(group >> (18 - 6 * digit)) & 63] : '=';
  }
  return out;
}

Json ascii(std::string_view text) { return Json::str(std::u32string(text.begin(), text.end())); }

Json message(std::string_view text) {
  return Json::object()
      .add("line", Json::null())
      .add("column", Json::null())
      .add("message", ascii(text));
}

// The exchange file as a host writes it: one item per line, CR LF.
std::string formatJob(const frame::ExchangeJob& job) {
  std::u32string text = U"\"" + job.definitionPath + U"\"\r\n" + frame::decimalText(job.noteCount) +
                        U"\r\n" + job.tempo + U"\r\n";
  for (int16_t code : job.noteCodes)
    text += frame::decimalText(code) + U"\r\n";
  return frame::encodeShiftJis(text);
}

Json jobJson(const frame::ExchangeJob& job, std::string_view exchangeFile) {
  Json notes = Json::array();
  for (size_t n = 1; n < job.noteCodes.size(); ++n) {
    frame::NoteParts parts = frame::splitNoteCode(job.noteCodes[n]);
    bool onTable =
        parts.pitchIndex >= 0 && parts.pitchIndex < frame::kPitchCount && parts.lengthIndex >= 0;
    std::u32string_view length = onTable ? frame::lengthTag(parts.lengthIndex) : U"";
    notes.push(Json::object()
                   .add("note", Json::number(static_cast<int64_t>(n)))
                   .add("code", Json::number(job.noteCodes[n]))
                   .add("name", onTable
                                    ? Json::str(std::u32string(frame::pitchName(parts.pitchIndex)))
                                    : Json::null())
                   .add("length", length.empty() ? Json::null() : Json::str(length)));
  }
  std::optional<double> tempo = frame::numberValue(job.tempo);
  char tempoText[32] = "";
  if (tempo && std::isfinite(*tempo))
    std::snprintf(tempoText, sizeof tempoText, "%.15g", *tempo);
  return Json::object()
      .add("tempo", *tempoText ? Json::numberText(frame::decodeUtf8(tempoText)) : Json::null())
      .add("notes", std::move(notes))
      .add("exchangeFile", ascii(base64(exchangeFile)));
}

// The converter's answer: its result text (Shift_JIS) or its failure message.
struct Answer {
  bool passed = false;
  std::string resultBytes;
  std::u32string message;
  std::optional<int64_t> noteNumber;
};

Json answerJson(const Answer& answer) {
  Json lines = Json::array();
  const std::u32string resultText = frame::decodeShiftJis(answer.resultBytes);
  for (size_t at = 0; answer.passed && at < resultText.size();) {
    size_t end = resultText.find(frame::kCrLf, at);
    if (end == std::u32string::npos)
      end = resultText.size();
    lines.push(Json::object()
                   .add("text", Json::str(resultText.substr(at, end - at)))
                   .add("note", Json::null()));
    at = end + frame::kCrLf.size();
  }
  std::string file = answer.passed ? frame::formatSuccessRecord(answer.resultBytes)
                                   : frame::formatFailureRecord(answer.message);
  return Json::object()
      .add("ok", Json::flag(answer.passed))
      .add("lines", std::move(lines))
      .add("message", answer.passed ? Json::null() : Json::str(answer.message))
      .add("failedNote",
           answer.noteNumber && !answer.passed ? Json::number(*answer.noteNumber) : Json::null())
      .add("answerFile", ascii(base64(file)));
}

keyfit::PhoneFile phoneFileOf(std::string_view bytes) {
  keyfit::PhoneFile file;
  file.bytes = bytes;
  file.index = frame::parseProfile(bytes);
  return file;
}

Answer convertInMemory(const keyfit::Handset& handset, const frame::ExchangeJob& job,
                       std::string_view phone) {
  frame::ResultText text;
  frame::ConversionOutcome outcome =
      frame::convertJob(*handset.converter, job, frame::parseProfile(phone), text);
  Answer answer;
  answer.passed = outcome.succeeded();
  if (answer.passed)
    answer.resultBytes = text.finish();
  else
    answer.message = *outcome.failureMessage;
  answer.noteNumber = outcome.noteNumber;
  return answer;
}

// The exchange file as the converter reads it: pasted text arrives as UTF-8 with a mark.
std::string jobBytes(std::string_view melody) {
  if (!melody.starts_with(kUtf8Mark))
    return std::string(melody);
  return frame::encodeShiftJis(frame::decodeUtf8(melody.substr(kUtf8Mark.size())));
}

// Moves the notes of `job` by the semitones the request asks for ("auto": the smallest move
// that leaves no note refused), rewriting the exchange file; returns the problem, if any.
std::optional<std::string> transpose(const keyfit::Handset& handset,
                                     const std::map<std::string, std::string>& request,
                                     std::string_view phone, frame::ExchangeJob& job,
                                     std::string& exchangeFile) {
  auto asked = request.find("transpose");
  int semitones = asked == request.end() ? 0
                  : asked->second == "auto"
                      ? keyfit::checkMelody(handset, job, phoneFileOf(phone)).transpose.value_or(0)
                      : std::atoi(asked->second.c_str());
  if (semitones == 0)
    return std::nullopt;
  std::vector<int16_t> codes(job.noteCodes.begin() + 1, job.noteCodes.end());
  std::optional<std::vector<int16_t>> moved = keyfit::transposed(codes, semitones);
  if (!moved)
    return "a transposition of " + std::to_string(semitones) +
           " semitones moves a note off the 38 pitches; not applied";
  job = keyfit::makeJob(job.definitionPath, job.tempo, *moved);
  exchangeFile = formatJob(job);
  return std::nullopt;
}

Json convertJob(const keyfit::Handset& handset, const std::map<std::string, std::string>& request,
                std::string_view phone, std::string_view melody) {
  Json result = Json::object().add("converter", ascii(handset.converter->programName));
  Json warnings = Json::array();
  std::string exchangeFile = jobBytes(melody);
  frame::ExchangeJob job;
  Answer answer;
  std::optional<keyfit::MelodyReport> report;
  try {
    job = frame::parseExchangeJob(exchangeFile);
  } catch (...) {
    frame::FailureKind kind = frame::kindOfCurrentException();
    answer.message = frame::runtimeFailureMessage(
        frame::failureDescription(*handset.converter, kind), std::nullopt);
    report = keyfit::unreadableJob(handset, kind);
  }
  if (!report) {
    if (std::optional<std::string> problem = transpose(handset, request, phone, job, exchangeFile))
      warnings.push(ascii(*problem));
    answer = convertInMemory(handset, job, phone);
    report = keyfit::checkMelody(handset, job, phoneFileOf(phone));
  }
  return result.add("errors", Json::array())
      .add("warnings", std::move(warnings))
      .add("job", jobJson(job, exchangeFile))
      .add("answer", answerJson(answer))
      .add("report", keyfit::melodyJson(*report));
}

Json convertRequest(std::string_view requestJson, std::string_view phone, std::string_view melody) {
  std::map<std::string, std::string> request = readRequest(requestJson);
  const keyfit::Handset* handset = keyfit::findHandset(request["converter"]);
  if (!handset)
    return Json::object().add(
        "errors", Json::array().push(message("no such converter: " + request["converter"])));
  std::string format = request.count("format") ? request["format"] : "auto";
  if (format != "auto" && format != "job")
    return Json::object()
        .add("converter", ascii(request["converter"]))
        .add("errors", Json::array().push(
                           message("melody files of format \"" + format + "\" are not read yet")));
  return convertJob(*handset, request, phone, melody);
}

}  // namespace

// The result JSON, NUL-terminated, in a buffer from malloc that the caller frees.
extern "C" EMSCRIPTEN_KEEPALIVE char* convert(const char* requestJson, const char* phone,
                                              size_t phoneSize, const char* melody,
                                              size_t melodySize) {
  std::string json;
  try {
    json = keyfit::formatJson(convertRequest(requestJson, std::string_view(phone, phoneSize),
                                             std::string_view(melody, melodySize)));
  } catch (...) {
    json = R"({"errors": [{"line": null, "column": null, "message": "internal error"}]})";
  }
  char* buffer = static_cast<char*>(std::malloc(json.size() + 1));
  if (buffer)
    std::memcpy(buffer, json.c_str(), json.size() + 1);
  return buffer;
}
