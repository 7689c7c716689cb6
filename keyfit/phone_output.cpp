/*
 * Turns a PhoneReport into a plain-text report encoded as UTF-8 (phoneText) and into a Json object
 * (phoneJson). The text is built from UTF-32 pieces in a fixed order: a notice about what the file
 * is, the note grid with its state counts, the gaps inside each length's range, the value
 * findings, the line findings, and a closing result line. Both forms look up a cell's word and
 * mark by the CellState's underlying value. Both read the converter's program name and buffer
 * length through report.handset, so that pointer must be set. Note key names are indexed as pitch
 * * kTaggedLengthCount + length, the same row-major order in which the grid is walked.
 */
#include <algorithm>

#include "frame/text.h"
#include "keyfit/output.h"
#include "keyfit/text_lists.h"

namespace keyfit {

namespace {

using frame::decimalText;

// Indexed by stateIndex, so the order must follow the CellState enumerators: kPresent is 0 and
// kUnchecked is 4. Its size also sets the length of both count arrays.
constexpr std::u32string_view kStateWords[] = {U"present", U"missing", U"non", U"refused",
                                               U"unchecked"};
// Same order as kStateWords; the legend at the top of gridText spells out these marks.
constexpr char32_t kStateMarks[] = {U'+', U'-', U'n', U'x', U'?'};

size_t stateIndex(CellState state) { return static_cast<size_t>(state); }

// Each byte of the narrow name is widened into one char32_t, so only an ASCII name comes out as
// written.
std::u32string programName(const PhoneReport& report) {
  std::string_view name = report.handset->converter->programName;
  return std::u32string(name.begin(), name.end());
}

// Shift_JIS is returned after the switch, so any value the cases do not name also reads as
// Shift_JIS.
std::u32string_view encodingName(FileEncoding encoding) {
  switch (encoding) {
    case FileEncoding::kUtf8:
      return U"UTF-8";
    case FileEncoding::kUtf16Le:
      return U"UTF-16LE";
    case FileEncoding::kShiftJis:
      break;
  }
  return U"Shift_JIS";
}

// The byte count given for a cut value: one less than the buffer length, e.g. a bufferLength of 32
// reports 31.
int keptBytes(const PhoneReport& report) {
  return report.handset->converter->keyTable.bufferLength - 1;
}

// Text already at or beyond the width comes back unchanged, so a long tag or name widens its
// column and shifts the cells after it.
std::u32string padded(std::u32string text, size_t width) {
  if (text.size() < width)
    text.append(width - text.size(), U' ');
  return text;
}

std::u32string quotedText(std::u32string_view text) { return U"\"" + std::u32string(text) + U"\""; }

// The header starts with nine spaces to line up with each row's two-space indent plus its 7-wide
// pitch name; every length column is 4 wide.
std::u32string gridText(const PhoneReport& report) {
  std::u32string text = U"Note keys: + present, - missing, n \"non\", x refused by " +
                        programName(report) + U" whatever the file holds, ? not checked\n";
  std::u32string header = U"         ";
  for (int length = 0; length < frame::kTaggedLengthCount; ++length)
    header += padded(std::u32string(frame::lengthTag(length)), 4);
  // Cuts the trailing padding. For a line of only spaces, find_last_not_of gives npos, npos + 1
  // wraps to 0, and the line comes out empty.
  text += header.substr(0, header.find_last_not_of(U' ') + 1) + U"\n";
  // Counts every cell of the grid and prints them in kStateWords order, e.g. "  40 present, 3
  // missing, 0 non, 1 refused, 0 unchecked".
  size_t counts[std::size(kStateWords)] = {};
  for (int pitch = 0; pitch < frame::kPitchCount; ++pitch) {
    std::u32string row = U"  " + padded(std::u32string(frame::pitchName(pitch)), 7);
    for (const NoteCell& cell : report.grid[pitch]) {
      ++counts[stateIndex(cell.state)];
      row += padded(std::u32string(1, kStateMarks[stateIndex(cell.state)]), 4);
    }
    text += row.substr(0, row.find_last_not_of(U' ') + 1) + U"\n";
  }
  text += U"  ";
  for (size_t i = 0; i < std::size(kStateWords); ++i)
    text += (i > 0 ? U", " : U"") + decimalText(counts[i]) + U" " + std::u32string(kStateWords[i]);
  return text + U"\n";
}

// E.g. "  section/key: 40 bytes, kept "…"", where kept is the text the converter reads after the
// cut.
std::u32string cutLine(const CutValue& cut) {
  return U"  " + std::u32string(cut.section) + U"/" + cut.key + U": " + decimalText(cut.bytes) +
         U" bytes, kept " + quotedText(cut.kept) + U"\n";
}

// A key that is absent shows "missing" in place of a quoted value.
std::u32string numberLine(const NumberFailure& number) {
  return U"  " + std::u32string(number.section) + U"/" + number.key +
         (number.value ? U" " + quotedText(*number.value) : U" missing") + U": " + number.failure +
         U"\n";
}

// For a missing key, the quoted value is the default the converter reads instead.
std::u32string valueLine(const ValueRead& read) {
  return U"  " + std::u32string(read.key->section) + U"/" + std::u32string(read.key->name) +
         (read.present ? U" = " : U" missing, reads ") + quotedText(read.value) + U"\n";
}

// Names the step before it by index - 1, e.g. step 3 is compared against tempostep(2).
std::u32string stepLine(const StepOutOfOrder& step) {
  return U"  tempostep(" + decimalText(step.index) + U") = " + tempoText(step.value) +
         U" is not above tempostep(" + decimalText(step.index - 1) + U") = " +
         tempoText(step.previous) + U"\n";
}

// "Values read" is always printed, even when empty; the other three headings appear only when they
// have entries.
std::u32string findingsText(const PhoneReport& report) {
  std::u32string text;
  if (!report.cuts.empty())
    text += U"Values cut to " + decimalText(keptBytes(report)) + U" bytes:\n" +
            shownLines(report.cuts, cutLine, U"values");
  if (!report.numbers.empty())
    text += U"Numbers that do not convert (every run fails):\n" +
            shownLines(report.numbers, numberLine, U"numbers");
  text += U"Values read:\n" + shownLines(report.values, valueLine, U"values");
  if (!report.stepsOutOfOrder.empty())
    text += U"Tempo steps not in ascending order:\n" +
            shownLines(report.stepsOutOfOrder, stepLine, U"steps");
  return text;
}

std::u32string lineFindingLine(const LineFinding& line) {
  std::u32string text = U"  line " + decimalText(line.line) + U" " +
                        quotedText(shownText(line.text)) + U": " + line.reason;
  if (line.firstLine > 0)
    text += U"; the first is on line " + decimalText(line.firstLine);
  // "read by no converter" is added only when no converter reads the name and the reason is a key
  // that is not read; other reasons with an empty readBy add nothing.
  if (!line.readBy.empty())
    text += U"; read by " + joinedNames(line.readBy);
  else if (line.reason.starts_with(U"key not read"))
    text += U"; read by no converter";
  if (!line.suggestion.empty())
    text += U"; meant " + quotedText(line.suggestion) + U"?";
  return text + U"\n";
}

std::u32string unencodedLine(const UnencodedLine& line) {
  return U"  line " + decimalText(line.line) + U": " + joinedNames(line.items) + U"\n";
}

std::u32string linesText(const PhoneReport& report) {
  std::u32string text;
  if (!report.lines.empty())
    text += U"Lines:\n" + shownLines(report.lines, lineFindingLine, U"lines");
  // The heading depends on the encoding: in a Shift_JIS file the items are bytes that do not
  // decode, while in UTF-8 or UTF-16LE they are characters that have no Shift_JIS code.
  if (!report.unencoded.empty())
    text +=
        (report.encoding == FileEncoding::kShiftJis ? U"Bytes that are not Shift_JIS:\n"
                                                    : U"Characters without a Shift_JIS code:\n") +
        shownLines(report.unencoded, unencodedLine, U"lines");
  return text;
}

// The note keys missing inside the file's range, by length.
std::u32string rangeGapsText(const PhoneReport& report) {
  // Lengths without a gap add nothing, so the heading is returned only when at least one length
  // has a gap.
  std::u32string text;
  for (const LengthRange& range : report.ranges) {
    std::vector<std::u32string> keys;
    // The highest pitch has the smallest index, so stepping down from lowest to highest lists the
    // keys from low pitch to high, e.g. lowest 20 and highest 5 visits 20, 19, …, 5.
    for (int pitch = range.lowest; pitch >= range.highest; --pitch)
      if (missingInRange(report.grid[pitch][range.length]))
        keys.push_back(noteKeyNames()[pitch * frame::kTaggedLengthCount + range.length]);
    if (!keys.empty())
      text += U"  length " + std::u32string(frame::lengthTag(range.length)) + U" (" +
              std::u32string(frame::pitchName(range.lowest)) + U" to " +
              std::u32string(frame::pitchName(range.highest)) + U"): " + joinedNames(keys) + U"\n";
  }
  if (text.empty())
    return text;
  return U"Missing inside the range the file covers (a melody with these notes fails):\n" + text;
}

template <typename Test>
size_t countCells(const PhoneReport& report, Test test) {
  size_t count = 0;
  for (const auto& row : report.grid)
    count += static_cast<size_t>(std::count_if(row.begin(), row.end(), test));
  return count;
}

// A number that does not convert makes every run fail, so that case is reported alone and the note
// counts are not weighed.
std::u32string resultText(const PhoneReport& report) {
  if (!report.numbers.empty())
    return U"Result: every run of " + programName(report) +
           U" fails with this file, on a value it takes as a number\n";
  const size_t failing = countCells(report, failsMelody);
  const size_t gaps = countCells(report, missingInRange);
  // E.g. failing 5 and gaps 2 gives "any of the 2 note keys … (and on 3 more …)". The subtraction
  // is made only when failing exceeds gaps, so the size_t never wraps.
  if (gaps > 0)
    return U"Result: a melody fails on " +
           (gaps == 1 ? U"the note key" : U"any of the " + decimalText(gaps) + U" note keys") +
           U" missing inside the range the file covers" +
           (failing > gaps ? U" (and on " + decimalText(failing - gaps) +
                                 U" more outside it or holding \"non\")"
                           : U"") +
           U"\n";
  if (failing > 0)
    return U"Result: no note key is missing inside the range the file covers; a melody fails "
           U"only on " +
           (failing == 1 ? U"the note key" : U"the " + decimalText(failing) + U" note keys") +
           U" outside it or holding \"non\"\n";
  return U"Result: nothing in this file makes " + programName(report) + U" fail\n";
}

// What the file is, when it is not what the converter reads: said before anything else.
std::u32string fileNotice(const PhoneReport& report) {
  // Checked before notPhoneFile, so a UTF-8 file without a mark shows only this notice. Both
  // notices end with a blank line that separates them from the grid.
  if (report.utf8WithoutMark)
    return U"This file looks like UTF-8 without a byte-order mark: " + programName(report) +
           U" reads it as Shift_JIS and does not find the Japanese section names (音符 and the "
           U"others). Save it as Shift_JIS, or add a UTF-8 byte-order mark, which the converters "
           U"accept.\n\n";
  if (!report.notPhoneFile.empty())
    return U"This does not look like a phone definition file: " + report.notPhoneFile + U".\n\n";
  return U"";
}

Json strings(const std::vector<std::u32string>& texts) {
  Json list = Json::array();
  for (const std::u32string& text : texts)
    list.push(Json::str(text));
  return list;
}

// One object per pitch, with its name and a cell word for each length, in the same order as the
// "lengths" array in phoneJson.
Json gridJson(const PhoneReport& report) {
  Json rows = Json::array();
  for (int pitch = 0; pitch < frame::kPitchCount; ++pitch) {
    Json cells = Json::array();
    for (const NoteCell& cell : report.grid[pitch])
      cells.push(Json::str(kStateWords[stateIndex(cell.state)]));
    rows.push(Json::object()
                  .add("name", Json::str(std::u32string(frame::pitchName(pitch))))
                  .add("cells", cells));
  }
  return rows;
}

template <typename Test>
Json keysJson(const PhoneReport& report, Test test) {
  // i counts cells row by row, giving the same index as pitch * kTaggedLengthCount + length used
  // in rangeGapsText.
  Json keys = Json::array();
  size_t i = 0;
  for (const auto& row : report.grid)
    for (const NoteCell& cell : row) {
      if (test(cell))
        keys.push(Json::str(noteKeyNames()[i]));
      ++i;
    }
  return keys;
}

Json rangesJson(const PhoneReport& report) {
  Json ranges = Json::array();
  for (const LengthRange& range : report.ranges)
    ranges.push(Json::object()
                    .add("length", Json::str(frame::lengthTag(range.length)))
                    .add("highest", Json::str(frame::pitchName(range.highest)))
                    .add("lowest", Json::str(frame::pitchName(range.lowest))));
  return ranges;
}

Json countsJson(const PhoneReport& report) {
  // int64_t, the type Json::number is given elsewhere; the state words are encoded to UTF-8 to
  // serve as object keys.
  int64_t counts[std::size(kStateWords)] = {};
  for (const auto& row : report.grid)
    for (const NoteCell& cell : row)
      ++counts[stateIndex(cell.state)];
  Json json = Json::object();
  for (size_t i = 0; i < std::size(kStateWords); ++i)
    json.add(frame::encodeUtf8(kStateWords[i]), Json::number(counts[i]));
  return json;
}

Json valuesJson(const PhoneReport& report) {
  Json json = Json::array();
  for (const ValueRead& read : report.values)
    json.push(Json::object()
                  .add("section", Json::str(read.key->section))
                  .add("key", Json::str(read.key->name))
                  .add("present", Json::flag(read.present))
                  .add("value", Json::str(read.value)));
  return json;
}

// Takes the object by value and returns it, so phoneJson moves it in and assigns the result back.
// Unlike the text form, every array is added, even when it is empty.
Json findingsJson(const PhoneReport& report, Json json) {
  Json cuts = Json::array();
  for (const CutValue& cut : report.cuts)
    cuts.push(Json::object()
                  .add("section", Json::str(cut.section))
                  .add("key", Json::str(cut.key))
                  .add("bytes", Json::number(static_cast<int64_t>(cut.bytes)))
                  .add("kept", Json::str(cut.kept)));
  json.add("cuts", std::move(cuts));
  Json numbers = Json::array();
  for (const NumberFailure& number : report.numbers)
    numbers.push(Json::object()
                     .add("section", Json::str(number.section))
                     .add("key", Json::str(number.key))
                     .add("value", number.value ? Json::str(*number.value) : Json::null())
                     .add("failure", Json::str(number.failure)));
  json.add("numbers", std::move(numbers));
  json.add("values", valuesJson(report));
  Json steps = Json::array();
  for (const StepOutOfOrder& step : report.stepsOutOfOrder)
    steps.push(Json::object()
                   .add("key", Json::str(U"tempostep(" + decimalText(step.index) + U")"))
                   .add("value", Json::numberText(step.value))
                   .add("previous", Json::numberText(step.previous)));
  json.add("stepsOutOfOrder", std::move(steps));
  return json;
}

// firstLine 0 and an empty suggestion become null, the same cases that the text line leaves out.
Json linesJson(const PhoneReport& report) {
  Json lines = Json::array();
  for (const LineFinding& line : report.lines)
    lines.push(
        Json::object()
            .add("line", Json::number(line.line))
            .add("text", Json::str(line.text))
            .add("reason", Json::str(line.reason))
            .add("firstLine", line.firstLine > 0 ? Json::number(line.firstLine) : Json::null())
            .add("readBy", strings(line.readBy))
            .add("suggestion",
                 line.suggestion.empty() ? Json::null() : Json::str(line.suggestion)));
  return lines;
}

}  // namespace

// The whole report is built as UTF-32 and encoded to UTF-8 once at the end; the section order puts
// the file notice before the grid and the result last.
std::string phoneText(const PhoneReport& report) {
  std::u32string text = U"keyfit profile " + programName(report) + U"\n";
  text += U"Phone definition file: " + report.path + U" (" +
          std::u32string(encodingName(report.encoding)) + U"; values cut to " +
          decimalText(keptBytes(report)) + U" bytes)\n\n";
  text += fileNotice(report);
  text += gridText(report);
  text += rangeGapsText(report);
  text += findingsText(report);
  text += linesText(report);
  text += resultText(report);
  return frame::encodeUtf8(text);
}

// wouldFail is taken from the report, not worked out again from the counts written above.
Json phoneJson(const PhoneReport& report) {
  Json json = Json::object();
  json.add("converter", Json::str(programName(report)));
  json.add("phoneFile", Json::str(report.path));
  json.add("encoding", Json::str(encodingName(report.encoding)));
  json.add("utf8WithoutMark", Json::flag(report.utf8WithoutMark));
  json.add("notPhoneFile",
           report.notPhoneFile.empty() ? Json::null() : Json::str(report.notPhoneFile));
  json.add("bufferLength", Json::number(report.handset->converter->keyTable.bufferLength));
  Json lengths = Json::array();
  for (int length = 0; length < frame::kTaggedLengthCount; ++length)
    lengths.push(Json::str(frame::lengthTag(length)));
  json.add("lengths", std::move(lengths));
  json.add("grid", gridJson(report));
  json.add("counts", countsJson(report));
  json.add("failing", keysJson(report, failsMelody));
  json.add("ranges", rangesJson(report));
  json.add("missingInRange", keysJson(report, missingInRange));
  json = findingsJson(report, std::move(json));
  json.add("lines", linesJson(report));
  Json unencoded = Json::array();
  for (const UnencodedLine& line : report.unencoded)
    unencoded.push(
        Json::object().add("line", Json::number(line.line)).add("items", strings(line.items)));
  json.add("notShiftJis", std::move(unencoded));
  json.add("wouldFail", Json::flag(report.wouldFail()));
  return json;
}

}  // namespace keyfit
