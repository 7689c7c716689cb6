/*
 * Conversion step for profile a: checks the finest length, then picks the tempo setting for a
 * sixteenth note's duration at the job's tempo. It writes one line per note, labelled by a
 * position counter that each note advances by a quarter of its key text's length. After the note
 * lines come the present middle text keys and the two-character tempo line.
 */
#include "phs/phskeys_a/convert.h"

#include <cstdint>
#include <string>

#include "frame/number.h"
#include "frame/text.h"
#include "phs/converters.h"
#include "phs/tempo_scale.h"

namespace phs::phskeys_a {

namespace {

// Every profile read of this step uses this length.
constexpr int kBufferLength = kPhsKeyTable.bufferLength;

// A note moves the position counter by a quarter of its key text's length.
constexpr size_t kCharactersPerPosition = 4;

// Each middle text key present, as a line of its own.
void appendMiddleText(frame::ResultText& text, const frame::Profile& profile) {
  // A key still holding kMissingKeyText is absent from the profile and adds no line.
  for (const frame::ProfileKey& key : kMiddleTextKeys) {
    const std::u32string line = frame::profileText(profile, key, kBufferLength);
    if (line == frame::kMissingKeyText)
      continue;
    text.append(line);
    text.append(frame::kCrLf);
  }
}

// The setting in two characters: 5 gives "05", 123 gives "23", -3 gives "-3".
std::u32string tempoLine(int setting) {
  return U"[" + std::u32string(frame::rightChars(U"00" + frame::decimalText(setting), 2)) + U"]" +
         std::u32string(frame::kCrLf);
}

}  // namespace

std::optional<frame::ConversionFailure> convert(const frame::StepInput& input,
                                                frame::ResultText& text, frame::RunState& state) {
  // The order sets which failure comes first: finest length, then a tempo that is not a number,
  // then the scale keys.
  frame::finestLengthCheck(input.job);
  const double sixteenth = sixteenthDuration(input.job.tempo);
  const TempoScale scale = readTempoScale(input.profile, kBufferLength);
  const int setting = chooseTempoSetting(scale, sixteenth);

  NoteLines lines;
  int64_t position = 1;
  const auto positions = [](std::u32string_view keys) {
    // Integer division: a 10-character key text counts 2, a 3-character one 0.
    return keys.size() / kCharactersPerPosition;
  };
  frame::forEachNote(input.job, state, [&](int64_t, frame::NoteParts note) {
    const NoteCell& cell = noteCell(lines, input.table, note, positions);
    writeNoteLine(text, lines, position, cell);
    // The next note's label is 1 plus the counts of all notes before it.
    position += cell.count;
    // No note is refused, so forEachNote's result is not needed.
    return std::optional<frame::ConversionFailure>();
  });
  // The note lines are closed before the middle text, which follows them.
  endNoteLines(text, lines);
  appendMiddleText(text, input.profile);
  text.append(tempoLine(setting));
  return std::nullopt;
}

}  // namespace phs::phskeys_a
