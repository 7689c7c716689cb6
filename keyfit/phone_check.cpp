#include "keyfit/phone_check.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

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
  frame::Profile plain = asWritten.profile;
  for (const std::u32string& key : noteKeyNames())
    setValue(plain, frame::kNoteSection, key, std::u32string(kPlainKeyText));
  Tryout plainTryout = makeTryout(handset, report.path, plain);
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
      cell.state = stateOf(
          frame::findProfileValue(index, frame::kNoteSection, noteKeyNames()[i]).has_value(),
          cell.refused, asWritten.table.keyText(note.pitchIndex, note.lengthIndex));
  }
}

void checkCut(PhoneReport& report, const frame::Profile& index, std::u32string_view section,
              std::u32string_view key, std::u32string_view defaultText, int bufferLength) {
  const std::optional<std::u32string_view> value = frame::findProfileValue(index, section, key);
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
    const bool present = frame::findProfileValue(index, key.section, key.name).has_value();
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

// A bit for each character a name holds, letters A-Z lowered; characters may share a bit.
uint64_t characterBits(std::u32string_view name) {
  uint64_t bits = 0;
  for (char32_t c : name)
    bits |= uint64_t{1} << ((c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c) % 64);
  return bits;
}

// A name a line may have been meant to give.
struct KnownName {
  std::u32string name;
  uint64_t bits;  // characterBits(name)
};

// How many kinds of characters of a name with `bits` the known name certainly lacks: each
// needs an edit of its own.
int charactersLacking(uint64_t bits, const KnownName& known) {
  return std::popcount(bits & ~known.bits);
}

// Who reads which key, built once for all lines of a file: a file may hold many.
struct KeyReaders {
  // Lowered section, lowered key: the handsets that read it.
  std::map<std::u32string, std::map<std::u32string, std::vector<const Handset*>>> bySection;
  // Lowered section: the names any converter reads there, the note keys first.
  std::map<std::u32string, std::vector<KnownName>> names;
  std::vector<KnownName> sections;
};

KeyReaders makeKeyReaders() {
  KeyReaders readers;
  const std::u32string notes(frame::kNoteSection);
  for (const std::u32string& name : noteKeyNames())
    readers.names[notes].push_back({name, characterBits(name)});
  for (const Handset& handset : handsets()) {
    for (const std::u32string& name : noteKeyNames())
      readers.bySection[notes][name].push_back(&handset);
    for (const frame::ProfileKey& key : handset.converter->keys) {
      std::vector<const Handset*>& readBy =
          readers.bySection[std::u32string(key.section)][std::u32string(key.name)];
      if (readBy.empty())
        readers.names[std::u32string(key.section)].push_back(
            {std::u32string(key.name), characterBits(key.name)});
      readBy.push_back(&handset);
    }
  }
  for (std::u32string_view section : kKnownSections)
    readers.sections.push_back({std::u32string(section), characterBits(section)});
  return readers;
}

const std::vector<const Handset*>* readersOfKey(const KeyReaders& readers,
                                                std::u32string_view loweredSection,
                                                std::u32string_view name) {
  auto section = readers.bySection.find(std::u32string(loweredSection));
  if (section == readers.bySection.end())
    return nullptr;
  auto key = section->second.find(frame::asciiLower(name));
  return key == section->second.end() ? nullptr : &key->second;
}

// A name without the blanks and signs between its letters and digits: "c4_4" gives "c44".
std::u32string lettersAndDigits(std::u32string_view name) {
  std::u32string kept;
  for (char32_t c : name)
    if (c >= 0x80 || (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') ||
        (c >= U'A' && c <= U'Z'))
      kept += c;
  return kept;
}

// The name the converters read that `name` is most likely a typing error of: the closest, and
// among equally close ones first a name that `wanted` prefers (one the file lacks and the
// converter needs), then the one that is closer without blanks and signs, then the first.
template <typename Wanted>
std::u32string closest(std::u32string_view name, const std::vector<KnownName>& candidates,
                       Wanted wanted) {
  std::u32string best;
  std::tuple<size_t, bool, size_t> bestRank{kTypingDistance + 1, true, 0};
  const std::u32string bareName = lettersAndDigits(name);
  const uint64_t bits = characterBits(name);
  for (const KnownName& candidate : candidates) {
    const std::u32string_view other = candidate.name;
    // Names that differ in length by more than the distance, or in more characters, cannot be
    // as close: a file of many long or strange lines costs little more than a short one.
    if (std::max(name.size(), other.size()) - std::min(name.size(), other.size()) >
            kTypingDistance ||
        charactersLacking(bits, candidate) > static_cast<int>(kTypingDistance))
      continue;
    const size_t distance = nameDistance(name, other, kTypingDistance);
    if (distance > kTypingDistance)
      continue;
    std::tuple<size_t, bool, size_t> rank{distance, !wanted(other),
                                          nameDistance(bareName, lettersAndDigits(other))};
    if (rank < bestRank) {
      best = other;
      bestRank = rank;
    }
  }
  return best;
}

std::vector<std::u32string> programNames(const std::vector<const Handset*>& readBy,
                                         const Handset& self) {
  std::vector<std::u32string> names;
  for (const Handset* handset : readBy)
    if (handset != &self)
      names.push_back(programName(*handset));
  return names;
}

// What one line is checked against: the converter, who reads what, and the file's own keys.
struct LineContext {
  const Handset& handset;
  const KeyReaders& readers;
  const frame::Profile& index;
  const PhoneReport& report;

  // A name the line may have been meant to give: missing from the file, read by the converter,
  // and, for a note key, not refused whatever the file holds.
  bool wanted(std::u32string_view section, std::u32string_view name) const {
    if (frame::findProfileValue(index, section, name))
      return false;
    const std::vector<const Handset*>* readBy = readersOfKey(readers, section, name);
    if (!readBy || std::find(readBy->begin(), readBy->end(), &handset) == readBy->end())
      return false;
    const std::vector<std::u32string>& notes = noteKeyNames();
    auto note = std::find(notes.begin(), notes.end(), name);
    if (section != frame::kNoteSection || note == notes.end())
      return true;
    const auto i = static_cast<size_t>(note - notes.begin());
    return report.grid[i / frame::kTaggedLengthCount][i % frame::kTaggedLengthCount].state !=
           CellState::kRefused;
  }

  bool wantedSection(std::u32string_view lowered) const {
    return !frame::findProfileSection(index, lowered) && readsSection(handset, lowered);
  }
};

LineFinding findingAt(const ProfileLine& line, std::u32string reason) {
  return {line.number, line.text, std::move(reason), 0, {}, U""};
}

std::optional<LineFinding> sectionFinding(const LineContext& context, const ProfileLine& line) {
  const Handset& handset = context.handset;
  LineFinding finding = findingAt(line, U"");
  const std::u32string lowered = frame::asciiLower(line.name);
  if (!line.counts) {
    finding.reason = U"repeated section, ignored";
    finding.firstLine = line.firstLine;
  } else if (!isKnownSection(lowered)) {
    finding.reason = U"section read by no converter";
    finding.suggestion =
        closest(line.name, context.readers.sections,
                [&](std::u32string_view name) { return context.wantedSection(name); });
  } else if (!readsSection(handset, lowered)) {
    finding.reason = U"section not read by " + programName(handset);
    for (const Handset& other : handsets())
      if (&other != &handset && readsSection(other, lowered))
        finding.readBy.push_back(programName(other));
  } else {
    return std::nullopt;
  }
  return finding;
}

std::optional<LineFinding> keyFinding(const LineContext& context, const ProfileLine& line) {
  const Handset& handset = context.handset;
  LineFinding finding = findingAt(line, U"");
  const std::u32string section = frame::asciiLower(line.section);
  if (line.firstLine > 0) {
    finding.reason = U"repeated key, ignored";
    finding.firstLine = line.firstLine;
    return finding;
  }
  if (!line.counts || !isKnownSection(section) || !readsSection(handset, section))
    return std::nullopt;
  const std::vector<const Handset*>* readBy = readersOfKey(context.readers, section, line.name);
  if (readBy && std::find(readBy->begin(), readBy->end(), &handset) != readBy->end())
    return std::nullopt;
  finding.reason = U"key not read by " + programName(handset);
  if (readBy)
    finding.readBy = programNames(*readBy, handset);
  if (finding.readBy.empty())
    finding.suggestion =
        closest(line.name, context.readers.names.at(section),
                [&](std::u32string_view name) { return context.wanted(section, name); });
  return finding;
}

// A line that starts with ";" is a remark for people.
bool isComment(std::u32string_view text) {
  size_t first = text.find_first_not_of(U" \t");
  return first != std::u32string_view::npos && text[first] == U';';
}

void checkLines(PhoneReport& report, const Handset& handset, const frame::Profile& index,
                const ProfileLines& lines) {
  const KeyReaders readers = makeKeyReaders();
  const LineContext context{handset, readers, index, report};
  bool inSection = false;
  bool inIgnoredSection = false;
  for (const ProfileLine& line : lines.lines) {
    std::optional<LineFinding> finding;
    if (line.kind == LineKind::kSection) {
      inSection = true;
      inIgnoredSection = !line.counts;
      finding = sectionFinding(context, line);
    } else if (line.kind == LineKind::kBlank || isComment(line.text) || inIgnoredSection) {
      continue;
    } else if (!inSection) {
      finding = findingAt(line, U"before any section, ignored");
    } else if (line.kind == LineKind::kKey) {
      finding = keyFinding(context, line);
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
  if (frame::isStrayByte(c))
    return static_cast<unsigned>(c - frame::kStrayByteBase);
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

// Pitch 0 is the rest, which sets no range.
constexpr int kFirstPitch = 1;

// Per length, the pitches from the highest to the lowest that the file holds a key for: the
// handset's range in that length, which a file for it covers without a gap.
void findRanges(PhoneReport& report) {
  for (int length = 0; length < frame::kTaggedLengthCount; ++length) {
    std::optional<LengthRange> range;
    for (int pitch = kFirstPitch; pitch < frame::kPitchCount; ++pitch) {
      if (report.grid[pitch][length].state != CellState::kPresent)
        continue;
      if (!range)
        range = LengthRange{length, pitch, pitch};
      range->lowest = pitch;
    }
    if (!range)
      continue;
    for (int pitch = range->highest; pitch <= range->lowest; ++pitch)
      report.grid[pitch][length].inRange = true;
    report.ranges.push_back(*range);
  }
}

// A share of characters that no text holds above which a file is taken for something else.
constexpr size_t kNonTextPercent = 10;

// A character that no text file holds: a control character other than the tab, or bytes that
// decode to none.
bool isNonText(char32_t c, FileEncoding encoding) {
  if ((c < 0x20 && c != U'\t') || c == 0x7F)
    return true;
  return encoding == FileEncoding::kShiftJis ? strayByte(c).has_value() : c == 0xFFFD;
}

// Why the file does not look like a phone definition file, if it does not: it has no section
// that a converter reads, or much of it is not text.
std::u32string notPhoneFileReason(const ProfileLines& lines) {
  size_t characters = 0;
  size_t nonText = 0;
  bool knownSection = false;
  for (const ProfileLine& line : lines.lines) {
    characters += line.text.size();
    for (char32_t c : line.text)
      nonText += isNonText(c, lines.encoding);
    knownSection = knownSection || (line.kind == LineKind::kSection && line.counts &&
                                    isKnownSection(frame::asciiLower(line.name)));
  }
  std::u32string reason;
  if (!knownSection)
    reason = U"it has no section that a converter reads";
  if (characters > 0 && nonText * 100 >= characters * kNonTextPercent)
    reason += (reason.empty() ? U"" : U", and ") +
              frame::decimalText(static_cast<int64_t>(nonText * 100 / characters)) +
              U"% of its characters are not text";
  return reason;
}

}  // namespace

bool failsMelody(const NoteCell& cell) {
  return cell.refused && (cell.state == CellState::kMissing || cell.state == CellState::kNon);
}

bool missingInRange(const NoteCell& cell) {
  return cell.refused && cell.inRange && cell.state == CellState::kMissing;
}

size_t nameDistance(std::u32string_view a, std::u32string_view b, size_t bound) {
  auto lower = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; };
  // One row of the table, over the letters of `b`; names the converters read fit on the stack.
  constexpr size_t kShortName = 32;
  std::array<size_t, kShortName + 1> shortRow;
  std::vector<size_t> longRow(b.size() < kShortName ? 0 : b.size() + 1);
  size_t* row = b.size() < kShortName ? shortRow.data() : longRow.data();
  for (size_t j = 0; j <= b.size(); ++j)
    row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    size_t smallest = row[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min(
          {row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
      diagonal = above;
      smallest = std::min(smallest, row[j]);
    }
    if (smallest > bound)
      return bound + 1;  // every later row is as large
  }
  return std::min(row[b.size()], bound + 1);
}

bool PhoneReport::wouldFail() const {
  if (!numbers.empty())
    return true;
  for (const auto& row : grid)
    if (std::any_of(row.begin(), row.end(), missingInRange))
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
  report.utf8WithoutMark = looksLikeUtf8WithoutMark(file.bytes);
  if (!report.utf8WithoutMark)
    report.notPhoneFile = notPhoneFileReason(lines);
  fillGrid(report, handset, file.index);
  findRanges(report);
  readValues(report, handset, file.index);
  if (handset.tempo == TempoForm::kSteps)
    checkStepOrder(report);
  checkLines(report, handset, file.index, lines);
  checkEncoding(report, lines);
  return report;
}

}  // namespace keyfit
