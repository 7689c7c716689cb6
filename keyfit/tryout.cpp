#include "keyfit/tryout.h"

#include <algorithm>
#include <utility>

#include "frame/failure.h"
#include "frame/platform.h"
#include "frame/text.h"
#include "phs/tempo_scale.h"
#include "phs/tempo_steps.h"

namespace keyfit {

namespace {

// Values under which every converter's tempo handling and note limit let any melody through.
void makeNotesOnly(frame::Profile& profile) {
  setValue(profile, frame::kNoteLimitKey, frame::decimalText(kLiftedNoteLimit));
  // One setting: low and high 1, lengths 0 and 1.
  const std::u32string_view scale[] = {U"1", U"1", U"0", U"1"};
  for (size_t i = 0; i < phs::kTempoScaleKeys.size(); ++i)
    setValue(profile, phs::kTempoScaleKeys[i], std::u32string(scale[i]));
  for (const frame::ProfileKey& key : phs::kTempoStepKeys)
    setValue(profile, key, std::u32string(kTrialTempo));
}

// The values any converter reads: a run looks up nothing else, and a file may hold many more,
// which every copy of the profile would carry.
frame::Profile readablePart(const frame::Profile& profile) {
  frame::Profile part;
  auto copy = [&](std::u32string_view section, std::u32string_view key) {
    if (std::optional<std::u32string_view> value = frame::findProfileValue(profile, section, key))
      frame::setProfileValue(part, section, key, *value);
  };
  for (const std::u32string& key : noteKeyNames())
    copy(frame::kNoteSection, key);
  for (const Handset& handset : handsets())
    for (const frame::ProfileKey& key : handset.converter->keys)
      copy(key.section, key.name);
  return part;
}

// A quarter rest: the finest-length check times it, whatever the file holds.
constexpr int16_t kTimingNote = frame::kQuarter;

// Runs the notes of `window` on their own. A melody that fails before its first note (it has no
// note the finest-length check can time) gets the timing note behind it: the run then reaches
// the window's notes, and a failure at the timing note itself means they all passed. Empty
// when even that run fails before its first note.
std::optional<Outcome> runWindow(Tryout& tryout, std::vector<int16_t> window) {
  Outcome outcome =
      runStep(tryout, makeJob(tryout.path, std::u32string(kTrialTempo), window), tryout.notesOnly);
  if (outcome.passed || outcome.noteNumber)
    return outcome;
  const auto timingNote = static_cast<int64_t>(window.size()) + 1;
  window.push_back(kTimingNote);
  outcome =
      runStep(tryout, makeJob(tryout.path, std::u32string(kTrialTempo), window), tryout.notesOnly);
  if (!outcome.passed && !outcome.noteNumber)
    return std::nullopt;
  if (outcome.noteNumber == timingNote)
    return Outcome{.passed = true, .noteNumber = {}, .kind = {}, .message = {}};
  return outcome;
}

struct PendingNote {
  int16_t code;
  int64_t note;
};

// Refuses the note at `start` and every later note of its code, and takes them out.
void takeOut(std::vector<PendingNote>& pending, size_t start, const std::u32string& reason,
             RefusalScan& scan) {
  const int16_t refused = pending[start].code;
  size_t kept = start;
  for (size_t i = start; i < pending.size(); ++i) {
    if (pending[i].code == refused)
      scan.refusals.push_back({pending[i].note, refused, reason});
    else
      pending[kept++] = pending[i];
  }
  pending.resize(kept);
}

}  // namespace

std::u32string firstLine(std::u32string_view message) {
  return std::u32string(message.substr(0, message.find(frame::kCrLf)));
}

void setValue(frame::Profile& profile, std::u32string_view section, std::u32string_view key,
              std::u32string value) {
  frame::setProfileValue(profile, section, key, value);
}

void setValue(frame::Profile& profile, const frame::ProfileKey& key, std::u32string value) {
  setValue(profile, key.section, key.name, std::move(value));
}

frame::ExchangeJob makeJob(const std::u32string& definitionPath, std::u32string tempo,
                           const std::vector<int16_t>& codes) {
  frame::ExchangeJob job;
  job.definitionPath = definitionPath;
  job.noteCount = static_cast<int32_t>(codes.size());
  job.tempo = std::move(tempo);
  job.noteCodes.reserve(codes.size() + 1);
  job.noteCodes.push_back(0);
  job.noteCodes.insert(job.noteCodes.end(), codes.begin(), codes.end());
  return job;
}

PhoneFile readPhoneFile(const std::u32string& path) {
  const std::u32string systemPath = frame::platform::profilePath(path);
  frame::platform::FileContent content = frame::platform::readWholeFile(systemPath);
  if (!content.failure)
    return phoneFileOf(std::move(content.bytes));
  PhoneFile file;
  file.failure = content.failure;
  file.folder = frame::platform::isFolder(systemPath);
  return file;
}

PhoneFile phoneFileOf(std::string bytes) {
  PhoneFile file;
  file.bytes = std::move(bytes);
  file.index = frame::parseProfile(file.bytes);
  return file;
}

Tryout makeTryout(const Handset& handset, const std::u32string& path,
                  const frame::Profile& profile) {
  Tryout tryout;
  tryout.handset = &handset;
  tryout.path = path;
  tryout.profile = readablePart(profile);
  tryout.notesOnly = tryout.profile;
  makeNotesOnly(tryout.notesOnly);
  tryout.table = frame::loadKeyTable(tryout.profile, handset.converter->keyTable);
  return tryout;
}

Outcome runStep(Tryout& tryout, const frame::ExchangeJob& job, const frame::Profile& profile) {
  frame::ResultText text;
  frame::ConversionOutcome run = frame::convertJob(*tryout.handset->converter, job, profile, text);
  Outcome outcome;
  outcome.passed = run.succeeded();
  if (outcome.passed)
    return outcome;
  outcome.noteNumber = run.noteNumber;
  outcome.kind = run.kind;
  outcome.message = std::move(*run.failureMessage);
  return outcome;
}

bool isLimitFailure(const Outcome& outcome, int64_t noteLimit) {
  return !outcome.passed && !outcome.kind && outcome.noteNumber &&
         outcome.message == frame::noteLimitExceeded(noteLimit, *outcome.noteNumber).message;
}

RefusalScan findRefusals(Tryout& tryout, const std::vector<int16_t>& codes, bool stopAtFirst) {
  std::vector<PendingNote>
      pending;  // from `start` on: notes not yet known to pass or to be refused
  pending.reserve(codes.size());
  for (size_t i = 0; i < codes.size(); ++i)
    pending.push_back({codes[i], static_cast<int64_t>(i) + 1});

  RefusalScan scan;
  size_t start = 0;
  while (start < pending.size()) {
    std::vector<int16_t> window;
    window.reserve(pending.size() - start);
    for (size_t i = start; i < pending.size(); ++i)
      window.push_back(pending[i].code);
    std::optional<Outcome> run = runWindow(tryout, std::move(window));
    if (run && run->passed)
      break;
    const int64_t at = run ? *run->noteNumber - 1 : -1;
    if (at < 0 || at >= static_cast<int64_t>(pending.size() - start)) {
      // Nothing places the failure on one of the notes: the rest stays unchecked.
      for (size_t i = start; i < pending.size(); ++i)
        scan.unchecked.push_back(pending[i].note);
      break;
    }
    start += static_cast<size_t>(at);
    if (isLimitFailure(*run, kLiftedNoteLimit)) {
      ++start;  // the note was converted: go on from the next, with a fresh count
      continue;
    }
    takeOut(pending, start, firstLine(run->message), scan);
    if (stopAtFirst)
      break;
  }
  std::sort(scan.refusals.begin(), scan.refusals.end(),
            [](const Refusal& a, const Refusal& b) { return a.note < b.note; });
  return scan;
}

}  // namespace keyfit
