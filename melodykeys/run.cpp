/*
 * Carries one request through a run: it picks the input format, reads either an exchange file
 * (readJob) or a melody (readMelody) into the run's job, and converts that job only when no errors
 * were collected. Both readers may change the job first. A requested tempo replaces the one read,
 * and a fixed or automatic transposition moves the notes, with warnings recording what was chosen
 * or not applied. The MelodyRun is the shared state: each step fills fields that later steps,
 * report and the output code read.
 */
#include "melodykeys/run.h"

#include <cstdlib>

#include "frame/profile.h"
#include "frame/result_text.h"
#include "frame/run.h"
#include "frame/shift_jis.h"
#include "frame/text.h"
#include "keyfit/transpose.h"
#include "melodykeys/transpose.h"

namespace melodykeys {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kMidiMagic = "MThd";

struct FormatName {
  InputFormat format;
  std::string_view name;
};

constexpr FormatName kFormatNames[] = {{InputFormat::kAuto, "auto"},
                                       {InputFormat::kRtttl, "rtttl"},
                                       {InputFormat::kMml, "mml"},
                                       {InputFormat::kMidi, "midi"},
                                       {InputFormat::kJob, "job"}};

InputFormat inputFormat(melody::Format format) {
  switch (format) {
    case melody::Format::kRtttl:
      return InputFormat::kRtttl;
    case melody::Format::kMml:
      return InputFormat::kMml;
    case melody::Format::kMidi:
      break;
  }
  return InputFormat::kMidi;
}

melody::Format melodyFormat(InputFormat format) {
  // Every input format but rtttl and mml, kAuto and kJob included, maps to MIDI. readMelody only
  // sees a format that formatOf chose, never kAuto or kJob.
  return format == InputFormat::kRtttl ? melody::Format::kRtttl
         : format == InputFormat::kMml ? melody::Format::kMml
                                       : melody::Format::kMidi;
}

// The exchange file as the converter reads it: text pasted into the page arrives as UTF-8
// behind a byte-order mark, and a host writes Shift_JIS.
std::string exchangeBytes(std::string_view bytes) {
  if (!bytes.starts_with(kUtf8Mark))
    return std::string(bytes);
  return frame::encodeShiftJis(frame::decodeUtf8(bytes.substr(kUtf8Mark.size())));
}

// A host writes the definition path first, in double quotes; a file that starts so is an
// exchange file even when the converter cannot read it (and then fails on it).
bool looksLikeJob(std::string_view bytes) {
  const std::string job = exchangeBytes(bytes);
  const size_t first = job.find_first_not_of(" \t");
  if (first != std::string::npos && job[first] == '"')
    return true;
  // Otherwise the file is a job only if it parses; any exception means it is not.
  try {
    frame::parseExchangeJob(job);
    return true;
  } catch (...) {
    return false;
  }
}

// The format asked for; else the one the extension names; else a file that starts with a
// quoted item or reads as an exchange file is one; else the melody format its content shows.
InputFormat formatOf(const Request& request, std::string_view bytes) {
  if (request.format != InputFormat::kAuto)
    return request.format;
  if (std::optional<melody::Format> named = melody::formatOfExtension(request.melodyName))
    return inputFormat(*named);
  // A file starting with the MIDI header is never tested as a job.
  if (!bytes.starts_with(kMidiMagic) && looksLikeJob(bytes))
    return InputFormat::kJob;
  return inputFormat(melody::detectFormat(request.melodyName, bytes));
}

// "2 semitones down (-2)"
std::string semitonesText(int semitones) {
  const int size = std::abs(semitones);
  // -2 gives "2 semitones down (-2)" and 1 gives "1 semitone up (+1)". Callers pass only nonzero
  // values.
  return std::to_string(size) + (size == 1 ? " semitone " : " semitones ") +
         (semitones > 0 ? "up (+" : "down (-") + std::to_string(size) + ")";
}

std::vector<int16_t> melodyCodes(const frame::ExchangeJob& job) {
  // The first entry is left out, so moveJob moves only the rest and builds the job again from
  // them.
  return std::vector<int16_t>(job.noteCodes.begin() + 1, job.noteCodes.end());
}

// An exchange job as a host writes it: one item per line, CR LF.
std::string hostForm(const frame::ExchangeJob& job) {
  // Every entry of noteCodes, the first included, gets its own line after the path, count and
  // tempo.
  std::u32string text = U"\"" + job.definitionPath + U"\"\r\n" + frame::decimalText(job.noteCount) +
                        U"\r\n" + job.tempo + U"\r\n";
  for (int16_t code : job.noteCodes)
    text += frame::decimalText(code) + U"\r\n";
  return frame::encodeShiftJis(text);
}

void moveJob(int semitones, MelodyRun& run) {
  std::optional<std::vector<int16_t>> moved = keyfit::transposed(melodyCodes(run.job), semitones);
  // transposed gives nothing when a note would leave the 38 pitches. The job and transposed then
  // stay as they were.
  if (!moved) {
    run.warnings.push_back("a transposition of " + std::to_string(semitones) +
                           " semitones moves a note off the 38 pitches; not applied");
    return;
  }
  run.job = keyfit::makeJob(run.job.definitionPath, run.job.tempo, *moved);
  run.transposed = semitones;
}

void noteAutoChoice(std::optional<int> chosen, int fallback, MelodyRun& run) {
  const std::string converter(run.handset->converter->programName);
  // A choice of 0 needs no warning since nothing moves. With no choice, the warning names the
  // fallback, e.g. "transposed 12 semitones up (+12) to bring every note into c3..c6s".
  if (chosen && *chosen != 0)
    run.warnings.push_back("transposed " + semitonesText(*chosen) +
                           ", the smallest transposition that leaves no note refused by " +
                           converter);
  if (!chosen)
    run.warnings.push_back("no transposition leaves every note playable on " + converter +
                           (fallback == 0 ? "; not transposed"
                                          : "; transposed " + semitonesText(fallback) +
                                                " to bring every note into c3..c6s"));
}

void readJob(const Request& request, std::string_view bytes, MelodyRun& run) {
  // Set before parsing, so that report can explain even a file that does not read as a job.
  run.exchangeFile = exchangeBytes(bytes);
  try {
    run.job = frame::parseExchangeJob(*run.exchangeFile);
  } catch (...) {
    // No error is added, so convert still answers, with the failure the converter would give.
    run.jobFailure = frame::kindOfCurrentException();
    return;
  }
  const frame::ExchangeJob read = run.job;
  if (request.tempo)
    run.job.tempo = frame::decimalText(*request.tempo);
  int semitones = request.transpose;
  if (request.transposeAuto) {
    // keyfit's choice is made on the job with its new tempo but before any move. The fallback is 0
    // because nothing else moves an exchange job.
    std::optional<int> chosen = report(run).transpose;
    noteAutoChoice(chosen, 0, run);
    semitones = chosen.value_or(0);
  }
  if (semitones != 0)
    moveJob(semitones, run);
  // The file is rewritten in host form only when the tempo text changed or the notes were moved. A
  // requested tempo whose decimal text equals the file's keeps the bytes as read.
  if (run.job.tempo != read.tempo || run.transposed != 0)
    run.exchangeFile = hostForm(run.job);
}

bool leavesNoNoteRefused(keyfit::Tryout& tryout, const std::vector<int16_t>& codes) {
  keyfit::RefusalScan scan = keyfit::findRefusals(tryout, codes, true);
  // Notes that could not be checked count against a move, as refused ones do.
  return scan.refusals.empty() && scan.unchecked.empty();
}

// The move of `--transpose auto` (melodykeys/transpose.h). A melody whose notes cannot all be
// brought into range, or that has lengths without a code, keeps the errors that the first
// move into range leaves.
int autoTransposition(const Request& request, const melody::Melody& melody, MelodyRun& run) {
  const int first = melody::suggestedTransposition(melody).value_or(0);
  const melody::CodeOptions trial{first, request.approximate};
  // The search runs only when some move brings every note into range and the first move gives
  // codes without errors. Otherwise first is returned, and readMelody reports the errors it
  // leaves.
  if (!melody::rangeTranspositions(melody).empty() &&
      melody::toNoteCodes(melody, trial).errors.empty()) {
    keyfit::Tryout tryout = keyfit::makeTryout(*run.handset, request.phonePath, run.phone.index);
    std::optional<int> chosen = smallestFit(melody, [&](int semitones) {
      const melody::CodeOptions options{semitones, request.approximate};
      return leavesNoNoteRefused(tryout, melody::toNoteCodes(melody, options).job.codes);
    });
    noteAutoChoice(chosen, first, run);
    return chosen.value_or(first);
  }
  return first;
}

// The advice that follows notes outside c3..c6s: the transposition of the melody as written
// that brings every note into range, octaves first.
void adviseRange(const melody::Melody& melody, int semitones, MelodyRun& run) {
  const int64_t outside = melody::outOfRangeNotes(melody::transposed(melody, semitones));
  // With no note out of range, the errors came from something other than range, so no advice is
  // added.
  if (outside == 0)
    return;
  std::string advice =
      std::to_string(outside) + (outside == 1 ? " note is" : " notes are") + " outside c3..c6s; ";
  std::optional<int> suggested = melody::suggestedTransposition(melody);
  // Comparing the optional with 0 holds only when it holds the value 0. An empty one falls through
  // to the last case.
  if (suggested == 0)
    advice += "without the transposition every note is in range";
  else if (suggested)
    advice +=
        "transposing the melody " + semitonesText(*suggested) + " brings every note into range";
  else
    advice += "no transposition brings every note into range: the notes span more than c3..c6s";
  run.errors.push_back({{}, advice});
}

void readMelody(const Request& request, std::string_view bytes, MelodyRun& run) {
  melody::ReadResult read = melody::parseMelody(melodyFormat(run.format), bytes, request.track);
  if (!read.errors.empty()) {
    run.errors = std::move(read.errors);
    return;
  }
  // A track is read only from MIDI; for other formats it is ignored with a warning.
  if (request.track != 0 && run.format != InputFormat::kMidi)
    run.warnings.push_back("only MIDI files have tracks; track " + std::to_string(request.track) +
                           " is not read");
  if (request.tempo)
    read.melody.tempo = *request.tempo;
  const int semitones =
      request.transposeAuto ? autoTransposition(request, read.melody, run) : request.transpose;
  melody::CodeResult codes = melody::toNoteCodes(read.melody, {semitones, request.approximate});
  if (!codes.errors.empty()) {
    run.errors = std::move(codes.errors);
    // The range advice follows the code errors and is measured after the transposition actually
    // used.
    adviseRange(read.melody, semitones, run);
    return;
  }
  if (codes.approximated > 0)
    run.warnings.push_back(std::to_string(codes.approximated) +
                           (codes.approximated == 1 ? " note" : " notes") +
                           " rounded to the nearest length with a code");
  // transposed is set only once the codes succeed.
  run.transposed = semitones;
  run.job =
      keyfit::makeJob(request.phonePath, frame::decimalText(codes.job.tempo), codes.job.codes);
  run.exchangeFile = melody::formatExchangeFile(request.phonePath, codes.job);
  // The job is still converted in memory; only the exchange file is missing.
  if (!run.exchangeFile)
    run.warnings.push_back(
        "the phone definition file's path cannot be written into an exchange "
        "file (a double quote, or a character without a Shift_JIS code)");
}

Answer convert(const MelodyRun& run) {
  Answer answer;
  // A job that did not parse never reaches the converter. Its message is the converter's own
  // description of that failure, and no note number is set.
  if (run.jobFailure) {
    answer.message = frame::runtimeFailureMessage(
        frame::failureDescription(*run.handset->converter, *run.jobFailure), std::nullopt);
    return answer;
  }
  frame::ResultText text;
  frame::ConversionOutcome outcome =
      frame::convertJob(*run.handset->converter, run.job, run.phone.index, text);
  answer.ok = outcome.succeeded();
  if (answer.ok)
    answer.resultBytes = text.finish();
  else
    answer.message = std::move(*outcome.failureMessage);
  answer.noteNumber = outcome.noteNumber;
  return answer;
}

}  // namespace

std::optional<InputFormat> inputFormatNamed(std::string_view name) {
  for (const FormatName& entry : kFormatNames)
    if (entry.name == name)
      return entry.format;
  return std::nullopt;
}

MelodyRun run(const Request& request, std::string_view phoneBytes, std::string_view melodyBytes) {
  MelodyRun result;
  result.handset = keyfit::findHandset(request.converter);
  // An unknown converter stops the run before the phone is read. handset stays null, and report
  // dereferences it, so callers check errors first.
  if (!result.handset) {
    result.errors.push_back({{}, "no such converter: " + request.converter});
    return result;
  }
  result.phone = keyfit::phoneFileOf(std::string(phoneBytes));
  // formatOf never gives kAuto, so every run reads either a job or a melody.
  result.format = formatOf(request, melodyBytes);
  if (result.format == InputFormat::kJob)
    readJob(request, melodyBytes, result);
  else
    readMelody(request, melodyBytes, result);
  // Only a run without errors gets an answer. A jobFailure is not an error, so such a run still
  // gets one.
  if (result.errors.empty())
    result.answer = convert(result);
  return result;
}

keyfit::MelodyReport report(const MelodyRun& run) {
  // A job that did not parse is reported as unreadable; any other job is checked with the phone
  // file.
  keyfit::MelodyReport report = run.jobFailure
                                    ? keyfit::unreadableJob(*run.handset, *run.jobFailure)
                                    : keyfit::checkMelody(*run.handset, run.job, run.phone);
  if (run.exchangeFile)
    keyfit::explainJob(report, *run.exchangeFile);
  return report;
}

}  // namespace melodykeys
