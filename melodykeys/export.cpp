/*
 * Turns an exchange file into melody file bytes. It parses the file, requires a tempo that is a
 * whole number, and builds a MelodyJob from the codes after the first. It writes the bytes only
 * when jobProblems finds nothing. Every failure comes back as an error with no place, never as an
 * exception.
 */
#include "melodykeys/export.h"

#include <cmath>

#include "frame/exchange.h"
#include "frame/failure.h"
#include "frame/number.h"
#include "frame/text.h"

namespace melodykeys {

namespace {

// The tempo as a whole number, or empty.
std::optional<int> wholeTempo(std::u32string_view text) {
  std::optional<double> tempo = frame::numberValue(text);
  // Fractions are refused, and the magnitude bound keeps the cast to int within range.
  if (!tempo || *tempo != std::floor(*tempo) || std::fabs(*tempo) > melody::kFastestTempo)
    return std::nullopt;
  return static_cast<int>(*tempo);
}

}  // namespace

Exported exportJob(std::string_view jobBytes, melody::Format format) {
  Exported exported;
  frame::ExchangeJob job;
  try {
    job = frame::parseExchangeJob(jobBytes);
  } catch (...) {
    exported.errors.push_back(
        {{},
         "not an exchange file: " +
             frame::encodeUtf8(frame::failureDescription(frame::kindOfCurrentException()))});
    return exported;
  }
  std::optional<int> tempo = wholeTempo(job.tempo);
  if (!tempo) {
    exported.errors.push_back(
        {{}, "tempo \"" + frame::encodeUtf8(job.tempo) + "\" is not a whole number"});
    return exported;
  }
  // noteCodes[0] is left out; only the codes from 1 to N make the melody.
  const melody::MelodyJob melodyJob{*tempo, {job.noteCodes.begin() + 1, job.noteCodes.end()}};
  exported.errors = melody::jobProblems(melodyJob, format);
  if (exported.errors.empty())
    exported.bytes = melody::formatMelody(format, melodyJob);
  return exported;
}

}  // namespace melodykeys
