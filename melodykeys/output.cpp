/*
 * Turns a finished MelodyRun into what its two readers get: runText gives a person standard
 * output, standard error and an exit status, and runJson gives the page's result object. Both
 * treat a run with errors alike, writing only the diagnostics and never calling report(), which
 * needs a run without errors. resultLines splits the converter's Shift_JIS result into lines, and
 * runJson pairs each line with the note it types through lineNotes. Byte files, the exchange file
 * and the answer record, travel in JSON as base64 text.
 */
#include "melodykeys/output.h"

#include <cmath>
#include <cstdio>

#include "frame/number.h"
#include "frame/shift_jis.h"
#include "frame/text.h"
#include "keyfit/output.h"
#include "melodykeys/note_lines.h"

namespace melodykeys {

namespace {

using keyfit::Json;

Json text(std::string_view utf8) { return Json::str(frame::decodeUtf8(utf8)); }

// Base64 with '=' padding, three bytes to four digits. Digit d of the group at i is written while
// i + d <= size: for 4 bytes the group at 3 writes two digits and two '=', giving 8 characters.
std::string base64(std::string_view bytes) {
  constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
    if (i + 1 < bytes.size())
      group |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size())
      group |= static_cast<uint8_t>(bytes[i + 2]);
    for (size_t digit = 0; digit < 4; ++digit)
      out += i + digit <= bytes.size() ? kDigits[(group >> (18 - 6 * digit)) & 63] : '=';
  }
  return out;
}

// The lines of a result text, without their CR LF.
std::vector<std::u32string> resultLines(std::string_view resultBytes) {
  const std::u32string result = frame::decodeShiftJis(resultBytes);
  std::vector<std::u32string> lines;
  // A final CR LF adds no empty line, because at then passes the end. Text without one keeps its
  // tail as the last line, and empty text gives no lines.
  for (size_t at = 0; at < result.size();) {
    size_t end = result.find(frame::kCrLf, at);
    if (end == std::u32string::npos)
      end = result.size();
    lines.push_back(result.substr(at, end - at));
    at = end + frame::kCrLf.size();
  }
  return lines;
}

std::string withLfLineEnds(std::u32string_view message) {
  std::u32string lines;
  for (char32_t c : message)
    if (c != U'\r')
      lines += c;
  return frame::encodeUtf8(lines);
}

Json errorJson(const melody::MelodyError& error) {
  std::string message = error.message;
  // An error outside a text line but with a byte offset gets the offset in front, as "byte 14:
  // ...". Its line and column stay null.
  if (error.place.line == 0 && error.place.offset >= 0)
    message = "byte " + std::to_string(error.place.offset) + ": " + message;
  const bool inText = error.place.line > 0;
  return Json::object()
      .add("line", inText ? Json::number(error.place.line) : Json::null())
      .add("column", inText ? Json::number(error.place.column) : Json::null())
      .add("message", text(message));
}

Json tempoJson(std::u32string_view tempoText) {
  std::optional<double> tempo = frame::numberValue(tempoText);
  char digits[32] = "";
  // "%.15g" writes 120.0 as 120. Text that reads as no number, or as an infinite or NaN one,
  // leaves digits empty and gives null.
  if (tempo && std::isfinite(*tempo))
    std::snprintf(digits, sizeof digits, "%.15g", *tempo);
  return *digits ? Json::numberText(frame::decodeUtf8(digits)) : Json::null();
}

Json noteJson(int64_t note, int16_t code) {
  frame::NoteParts parts = frame::splitNoteCode(code);
  // A code whose pitch index is outside the table, or whose length index is negative, gives null
  // name and length. An empty length tag is null too.
  bool onTable =
      parts.pitchIndex >= 0 && parts.pitchIndex < frame::kPitchCount && parts.lengthIndex >= 0;
  std::u32string_view length = onTable ? frame::lengthTag(parts.lengthIndex) : U"";
  return Json::object()
      .add("note", Json::number(note))
      .add("code", Json::number(code))
      .add("name", onTable ? Json::str(frame::pitchName(parts.pitchIndex)) : Json::null())
      .add("length", length.empty() ? Json::null() : Json::str(length));
}

Json jobJson(const MelodyRun& run) {
  Json notes = Json::array();
  // Entry 0 is skipped, as melodyCodes in run.cpp also does, so note n is entry n, counted from 1.
  for (size_t n = 1; n < run.job.noteCodes.size(); ++n)
    notes.push(noteJson(static_cast<int64_t>(n), run.job.noteCodes[n]));
  return Json::object()
      .add("tempo", tempoJson(run.job.tempo))
      .add("transpose", Json::number(run.transposed))
      .add("notes", std::move(notes))
      .add("exchangeFile", run.exchangeFile ? text(base64(*run.exchangeFile)) : Json::null());
}

Json answerJson(const MelodyRun& run) {
  const Answer& answer = run.answer;
  Json lines = Json::array();
  if (answer.ok) {
    std::vector<std::u32string> texts = resultLines(answer.resultBytes);
    // lineNotes gives one entry per line, so notes[i] exists for every text line.
    std::vector<std::optional<int64_t>> notes =
        lineNotes(run.handset->converter->programName, texts.size(), run.job.noteCount);
    for (size_t i = 0; i < texts.size(); ++i)
      lines.push(Json::object()
                     .add("text", Json::str(texts[i]))
                     .add("note", notes[i] ? Json::number(*notes[i]) : Json::null()));
  }
  // The answer file is present either way: a success record around the result bytes, or a failure
  // record around the message.
  const std::string file = answer.ok ? frame::formatSuccessRecord(answer.resultBytes)
                                     : frame::formatFailureRecord(answer.message);
  return Json::object()
      .add("ok", Json::flag(answer.ok))
      .add("lines", std::move(lines))
      .add("message", answer.ok ? Json::null() : Json::str(answer.message))
      .add("failedNote",
           !answer.ok && answer.noteNumber ? Json::number(*answer.noteNumber) : Json::null())
      .add("answerFile", text(base64(file)));
}

}  // namespace

int exitStatus(const MelodyRun& run) {
  if (!run.errors.empty())
    return kUnusable;
  return run.answer.ok ? kConverted : kRefused;
}

Printed runText(const MelodyRun& run, std::string_view melodyName) {
  Printed printed;
  printed.status = exitStatus(run);
  for (const std::string& warning : run.warnings)
    printed.err += std::string(melodyName) + ": " + warning + "\n";
  for (const melody::MelodyError& error : run.errors)
    printed.err += melody::errorLine(melodyName, error) + "\n";
  // The answer and report exist only for runs without errors, so the text ends here.
  if (!run.errors.empty())
    return printed;
  if (run.answer.ok) {
    for (const std::u32string& line : resultLines(run.answer.resultBytes))
      printed.out += frame::encodeUtf8(line) + "\n";
    return printed;
  }
  // A refusal puts the converter's message with LF ends, a blank line and keyfit's report on
  // standard error. Standard output stays empty.
  printed.err += withLfLineEnds(run.answer.message) + "\n\n" + keyfit::melodyText(report(run));
  return printed;
}

Json runJson(const MelodyRun& run) {
  Json json = Json::object().add(
      "converter", run.handset ? text(run.handset->converter->programName) : Json::null());
  Json errors = Json::array();
  for (const melody::MelodyError& error : run.errors)
    errors.push(errorJson(error));
  Json warnings = Json::array();
  for (const std::string& warning : run.warnings)
    warnings.push(text(warning));
  json.add("errors", std::move(errors)).add("warnings", std::move(warnings));
  // With errors, only converter, errors and warnings go out, because job, answer and report need a
  // run without errors.
  if (!run.errors.empty())
    return json;
  return json.add("job", jobJson(run))
      .add("answer", answerJson(run))
      .add("report", keyfit::melodyJson(report(run)));
}

}  // namespace melodykeys
