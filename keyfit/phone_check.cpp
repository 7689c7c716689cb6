#include "keyfit/phone_check.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "frame/profile.h"
#include "frame/shift_jis.h"
#include "frame/text.h"
#include "phs/tempo_steps.h"

namespace keyfit {

namespace {

constexpr std::u32string_view kKnownSections[] = {frame::kNoteSection, frame::kNoteLimitSection,
                                                  frame::kTempoSection, frame::kMiddleTextSection};

// Names closer than this to a name the converters read are taken for a typing error.
constexpr size_t kTypingDistance = 2;

// A note key text under which no converter refuses a note for its text.
constexpr std::u32string_view kPlainKeyText = U"[1]";

std::u32string programName(const Handset& handset) {
  std::string_view name = handset.converter->programName;
  return std::u32string(name.begin(), name.end());
}

int bufferLengthOf(const Handset& handset) { return handset.converter->keyTable.bufferLength; }

std::vector<int16_t> everyNoteKeyCode() {
  std::vector<int16_t> codes;
  for (int pitch = 0; pitch < frame::kPitchCount; ++pitch)
    for (int length = 0; length < frame::kTaggedLengthCount; ++length)
      codes.push_back(static_cast<int16_t>(pitch * frame::kLengthsPerPitch + length));
  return codes;
}

std::set<int16_t> codesOf(const std::vector<Refusal>& refusals) {
  std::set<int16_t> codes;
  for (const Refusal& refusal : refusals)
    codes.insert(refusal.code);
  return codes;
}

CellState stateOf(bool present, bool refused, std::u32string_view keyText) {
  if (!present)
    return CellState::kMissing;
  bool holdsNon = keyText.find(frame::kMissingKeyText) != std::u32string_view::npos;
  if ((refused && holdsNon) || keyText == frame::kMissingKeyText)
    return CellState::kNon;
  return refused ? CellState::kRefused : CellState::kPresent;
}

// Every note key through the converter's own step: once as the file has them, and once all
// set to a plain key text, which shows the notes the converter refuses whatever the file says.
void fillGrid(PhoneReport& report, const Handset& handset, const frame::Profile& index) {
  const std::vector<int16_t> codes = everyNoteKeyCode();
  Tryout asWritten = makeTryout(handset, report.path, index);
  RefusalScan scan = findRefusals(asWritten, codes, false);
  frame::Profile plain = index;
  for (const std::u32string& key : noteKeyNames())
    setValue(plain, frame::kNoteSection, key, std::u32string(kPlainKeyText));
  Tryout plainTryout = makeTryout(handset, report.path, std::move(plain));
  const std::set<int16_t> refused = codesOf(scan.refusals);
  const std::set<int16_t> refusedAnyway = codesOf(findRefusals(plainTryout, codes, false).refusals);
  const std::set<int64_t> unchecked(scan.unchecked.begin(), scan.unchecked.end());

  for (size_t i = 0; i < codes.size(); ++i) {
    frame::NoteParts note = frame::splitNoteCode(codes[i]);
    NoteCell& cell = report.grid[note.pitchIndex][note.lengthIndex];
    cell.refused = refused.contains(codes[i]);
    if (unchecked.contains(static_cast<int64_t>(i) + 1))
      cell.state = CellState::kUnchecked;
    else if (refusedAnyway.contains(codes[i]))
      cell.state = CellState::kRefused;
    else
      cell.state =
          stateOf(frame::findProfileValue(index, frame::kNoteSection, noteKeyNames()[i]),
                  cell.refused, asWritten.table.keyText(note.pitchIndex, note.lengthIndex));
  }
}

void checkCut(PhoneReport& report, const frame::Profile& index, std::u32string_view section,
              std::u32string_view key, std::u32string_view defaultText, int bufferLength) {
  const std::u32string* value = frame::findProfileValue(index, section, key);
  if (!value)
    return;
  size_t bytes = frame::encodeShiftJis(*value).size();
  if (bytes + 1 > static_cast<size_t>(bufferLength))
    report.cuts.push_back({section, std::u32string(key), bytes,
                           frame::profileText(index, section, key, defaultText, bufferLength)});
}

void readValues(PhoneReport& report, const Handset& handset, const frame::Profile& index) {
  const int bufferLength = bufferLengthOf(handset);
  for (const std::u32string& key : noteKeyNames())
    checkCut(report, index, frame::kNoteSection, key, frame::kMissingKeyText, bufferLength);
  for (const frame::ProfileKey& key : handset.converter->keys) {
    checkCut(report, index, key.section, key.name, key.defaultText, bufferLength);
    const bool present = frame::findProfileValue(index, key.section, key.name);
    std::u32string value = frame::profileText(index, key, bufferLength);
    try {
      convertValue(value, key.form);
    } catch (const frame::RuntimeFailure& failure) {
      report.numbers.push_back(
          {key.section, std::u32string(key.name), present ? std::optional(value) : std::nullopt,
           std::u32string(frame::failureDescription(*handset.converter, failure.kind))});
    }
    report.values.push_back({&key, present, std::move(value)});
  }
}

// A step below the one before it, or equal to it where both are written: a missing step
// counts 0, and a row of them is one fault, not many.
void checkStepOrder(PhoneReport& report) {
  std::optional<double> previous;
  bool previousPresent = false;
  int index = 0;
  for (const ValueRead& read : report.values) {
    if (read.key->form != frame::ValueForm::kLeadingNumber)
      continue;
    std::optional<double> value;
    try {
      value = phs::leadingNumber(read.value);
    } catch (const frame::RuntimeFailure&) {
      // Listed with the numbers that do not convert.
    }
    if (value && previous &&
        (*value < *previous || (*value == *previous && read.present && previousPresent)))
      report.stepsOutOfOrder.push_back(
          {index, phs::stepValueText(*value), phs::stepValueText(*previous)});
    if (value) {
      previous = value;
      previousPresent = read.present;
    }
    ++index;
  }
}

bool isKnownSection(std::u32string_view lowered) {
  return std::find(std::begin(kKnownSections), std::end(kKnownSections), lowered) !=
         std::end(kKnownSections);
}

bool readsSection(const Handset& handset, std::u32string_view lowered) {
  if (lowered == frame::kNoteSection)
    return true;
  return std::any_of(handset.converter->keys.begin(), handset.converter->keys.end(),
                     [&](const frame::ProfileKey& key) { return key.section == lowered; });
}

// The names any converter reads in `section`.
std::vector<std::u32string> namesReadIn(std::u32string_view section) {
  std::vector<std::u32string> names;
  if (section == frame::kNoteSection)
    names = noteKeyNames();
  for (const Handset& handset : handsets())
    for (const frame::ProfileKey& key : handset.converter->keys)
      if (key.section == section && std::find(names.begin(), names.end(), key.name) == names.end())
        names.emplace_back(key.name);
  return names;
}

template <typename Names>
std::u32string closest(std::u32string_view name, const Names& candidates) {
  std::u32string best;
  size_t bestDistance = kTypingDistance + 1;
  for (const auto& candidate : candidates) {
    size_t distance = nameDistance(name, candidate);
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

template <typename Reads>
std::vector<std::u32string> readersOf(const Handset& self, Reads reads) {
  std::vector<std::u32string> names;
  for (const Handset& handset : handsets())
    if (&handset != &self && reads(handset))
      names.push_back(programName(handset));
  return names;
}

LineFinding findingAt(const ProfileLine& line, std::u32string reason) {
  return {line.number, line.text, std::move(reason), 0, {}, U""};
}

std::optional<LineFinding> sectionFinding(const Handset& handset, const ProfileLine& line) {
  LineFinding finding = findingAt(line, U"");
  const std::u32string lowered = frame::asciiLower(line.name);
  if (!line.counts) {
    finding.reason = U"repeated section, ignored";
    finding.firstLine = line.firstLine;
  } else if (!isKnownSection(lowered)) {
    finding.reason = U"section read by no converter";
    finding.suggestion = closest(line.name, kKnownSections);
  } else if (!readsSection(handset, lowered)) {
    finding.reason = U"section not read by " + programName(handset);
    finding.readBy =
        readersOf(handset, [&](const Handset& other) { return readsSection(other, lowered); });
  } else {
    return std::nullopt;
  }
  return finding;
}

std::optional<LineFinding> keyFinding(const Handset& handset, const ProfileLine& line) {
  LineFinding finding = findingAt(line, U"");
  const std::u32string section = frame::asciiLower(line.section);
  if (line.firstLine > 0) {
    finding.reason = U"repeated key, ignored";
    finding.firstLine = line.firstLine;
    return finding;
  }
  if (!line.counts || !isKnownSection(section) || !readsSection(handset, section) ||
      readsKey(handset, section, line.name))
    return std::nullopt;
  finding.reason = U"key not read by " + programName(handset);
  finding.readBy =
      readersOf(handset, [&](const Handset& other) { return readsKey(other, section, line.name); });
  if (finding.readBy.empty())
    finding.suggestion = closest(line.name, namesReadIn(section));
  return finding;
}

// A line that starts with ";" is a remark for people.
bool isComment(std::u32string_view text) {
  size_t first = text.find_first_not_of(U" \t");
  return first != std::u32string_view::npos && text[first] == U';';
}

void checkLines(PhoneReport& report, const Handset& handset, const ProfileLines& lines) {
  bool inSection = false;
  bool inIgnoredSection = false;
  for (const ProfileLine& line : lines.lines) {
    std::optional<LineFinding> finding;
    if (line.kind == LineKind::kSection) {
      inSection = true;
      inIgnoredSection = !line.counts;
      finding = sectionFinding(handset, line);
    } else if (line.kind == LineKind::kBlank || isComment(line.text) || inIgnoredSection) {
      continue;
    } else if (!inSection) {
      finding = findingAt(line, U"before any section, ignored");
    } else if (line.kind == LineKind::kKey) {
      finding = keyFinding(handset, line);
    } else {
      finding = findingAt(line, U"no \"=\", ignored");
    }
    if (finding)
      report.lines.push_back(std::move(*finding));
  }
}

std::u32string hexItem(const char* form, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, form, value);
  return std::u32string(text, text + std::char_traits<char>::length(text));
}

// The byte behind a decoded character that no Shift_JIS character gives: a byte that starts
// no character, or one of the single bytes 80, A0 and FD to FF that the system's code page
// maps to stand-ins.
std::optional<unsigned> strayByte(char32_t c) {
  if (c >= 0xDC80 && c <= 0xDCFF)
    return static_cast<unsigned>(c - 0xDC00);
  if (c == 0x80)
    return 0x80;
  if (c == 0xF8F0)
    return 0xA0;
  if (c >= 0xF8F1 && c <= 0xF8F3)
    return static_cast<unsigned>(c - 0xF8F1 + 0xFD);
  return std::nullopt;
}

// Bytes that are not Shift_JIS, or, in a file of another encoding, characters that have no
// Shift_JIS code (they reach the handset as "?").
void checkEncoding(PhoneReport& report, const ProfileLines& lines) {
  for (const ProfileLine& line : lines.lines) {
    UnencodedLine found{line.number, {}};
    for (char32_t c : line.text) {
      if (lines.encoding == FileEncoding::kShiftJis) {
        if (std::optional<unsigned> byte = strayByte(c))
          found.items.push_back(hexItem("0x%02X", *byte));
      } else if (c == 0xFFFD || (c != U'?' && frame::encodeShiftJis(std::u32string(1, c)) == "?")) {
        found.items.push_back(hexItem("U+%04X", static_cast<unsigned>(c)));
      }
    }
    if (!found.items.empty())
      report.unencoded.push_back(std::move(found));
  }
}

}  // namespace

size_t nameDistance(std::u32string_view a, std::u32string_view b) {
  const std::u32string x = frame::asciiLower(a);
  const std::u32string y = frame::asciiLower(b);
  std::vector<size_t> row(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j)
    row[j] = j;
  for (size_t i = 1; i <= x.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= y.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

bool PhoneReport::wouldFail() const {
  if (!numbers.empty())
    return true;
  for (const auto& row : grid)
    for (const NoteCell& cell : row)
      if (cell.refused && (cell.state == CellState::kMissing || cell.state == CellState::kNon))
        return true;
  return false;
}

PhoneReport checkPhoneFile(const Handset& handset, const std::u32string& path,
                           const PhoneFile& file) {
  PhoneReport report;
  report.handset = &handset;
  report.path = path;
  ProfileLines lines = splitProfileLines(file.bytes);
  report.encoding = lines.encoding;
  fillGrid(report, handset, file.index);
  readValues(report, handset, file.index);
  if (handset.tempo == TempoForm::kSteps)
    checkStepOrder(report);
  checkLines(report, handset, lines);
  checkEncoding(report, lines);
  return report;
}

}  // namespace keyfit
