/*
 * Turns a MelodyReport into the text a person reads and the JSON a program reads. melodyText
 * builds the report in UTF-32, one line after another from small line builders, and encodes it to
 * UTF-8 once at the end; melodyJson adds one field per report member, giving null where the report
 * holds nothing. Both go through report.handset, which must not be null. When the job could not be
 * read, the text stops after the converter's answer and any cause, and the JSON gives null for the
 * phone file and the note count.
 */
#include "frame/text.h"
#include "keyfit/output.h"
#include "keyfit/text_lists.h"

namespace keyfit {

namespace {

using frame::decimalText;

// Widens each byte of the program name to one char32_t, which keeps the characters only for ASCII
// names.
std::u32string name(const MelodyReport& report) {
  std::string_view program = report.handset->converter->programName;
  return std::u32string(program.begin(), program.end());
}

// Puts two spaces before every line of the converter's message and drops carriage returns, so
// "a\r\nb" gives "  a\n  b\n".
std::u32string indented(std::u32string_view message) {
  std::u32string text = U"  ";
  for (char32_t c : message) {
    if (c == U'\r')
      continue;
    text += c;
    if (c == U'\n')
      text += U"  ";
  }
  return text + U"\n";
}

// A missing note means the failure came before any note; a note above the count is the N + 1 the
// converter gives after the last one, so with 12 notes, note 13 reads "after the last note".
std::u32string where(const Failure& failure, int64_t noteCount) {
  if (!failure.note)
    return U"before the first note";
  if (*failure.note > noteCount)
    return U"after the last note";
  return U"at note " + decimalText(*failure.note);
}

// The form depends on which parts are empty: no name means the code has no cell, a name without a
// length tag means no key exists for it, and otherwise the key is shown with its quoted text or as
// missing.
std::u32string refusalLine(const RefusedNote& note) {
  std::u32string line = U"  note " + decimalText(note.note) + U": ";
  if (note.name.empty())
    line += U"code " + decimalText(note.code) + U", no such note";
  else if (note.length.empty())
    line += note.name + U", length without a key (code " + decimalText(note.code) + U")";
  else
    line += note.name + U" length " + note.length + U" (code " + decimalText(note.code) +
            U"), key " + note.key + (note.keyText ? U" \"" + *note.keyText + U"\"" : U" missing");
  return line + U": " + note.reason + U"\n";
}

// The order of the checks matters: a converter that never reads "notemax" has no limit at all,
// which is checked before an unreadable limit and before a limit that is never reached. For
// example, with notemax 100 and 130 needed, the line ends "(30 more)".
std::u32string limitLine(const MelodyReport& report) {
  if (!readsKey(*report.handset, frame::kNoteLimitSection, U"notemax"))
    return U"Note limit: none in " + name(report) + U"\n";
  if (report.limitUnknown)
    return U"Note limit: unknown, since \"notemax\" does not convert\n";
  if (!report.limit)
    return U"Note limit: not reached\n";
  const LimitFinding& limit = *report.limit;
  std::u32string line = U"Note limit: note " + decimalText(limit.note) + U" goes past notemax " +
                        decimalText(limit.noteLimit);
  if (limit.needed)
    line += U"; the melody needs notemax " + decimalText(*limit.needed) + U" (" +
            decimalText(*limit.needed - limit.noteLimit) + U" more)";
  else
    line += U"; no notemax up to 32767 takes the whole melody";
  if (!report.refusals.empty())
    line += U", counted without the refused notes";
  return line + U"\n";
}

// Only the tempo form decides whether a line appears: kNone gives an empty string, kRequiredScale
// a fixed sentence, and kScale and kSteps go on to the finding. Under kScale the setting is shown
// as a number, under kSteps as a tempostep index.
std::u32string tempoLine(const MelodyReport& report) {
  switch (report.handset->tempo) {
    case TempoForm::kNone:
      return U"";
    case TempoForm::kRequiredScale:
      return U"Tempo: " + name(report) + U" writes no tempo setting\n";
    case TempoForm::kScale:
    case TempoForm::kSteps:
      break;
  }
  if (!report.tempo)
    return U"Tempo: none, the converter fails on the tempo or its keys\n";
  const TempoFinding& tempo = *report.tempo;
  std::u32string line = report.handset->tempo == TempoForm::kScale
                            ? U"Tempo: setting " + decimalText(tempo.setting)
                            : U"Tempo: tempostep(" + decimalText(tempo.setting) + U")";
  line += U" for tempo " + tempoText(report.job.tempo);
  line += tempo.tempo.empty() ? U", standing for no tempo"
                              : U", standing for tempo " + tempoText(tempo.tempo);
  return line + U"\n";
}

// An empty optional means that no shift makes every note playable, and 0 means nothing is refused.
// The sign chooses the direction, so -3 reads "3 semitones down (-3)".
std::u32string transposeLine(const MelodyReport& report) {
  if (!report.transpose)
    return U"Transposition: none leaves every note playable\n";
  int semitones = *report.transpose;
  if (semitones == 0)
    return U"Transposition: none needed\n";
  int size = semitones > 0 ? semitones : -semitones;
  return U"Transposition: " + decimalText(size) + (size == 1 ? U" semitone " : U" semitones ") +
         (semitones > 0 ? U"up (+" : U"down (-") + decimalText(size) +
         U") leaves no note refused\n";
}

// A path longer than any a system takes is shown cut as well.
constexpr size_t kShownPath = 260;

std::u32string quoted(std::u32string_view text) { return U"\"" + std::u32string(text) + U"\""; }

// The place is chosen in order: a phone-file section and key, then an exchange item with its known
// line, then an item without a line only when its value is known. The value is appended quoted and
// passed through shownText; with no place at all, only the problem is printed.
std::u32string causeLine(const Cause& cause) {
  std::u32string place;
  if (cause.file == Cause::File::kPhone) {
    place = std::u32string(cause.section) + U"/" + cause.key + U" of the phone definition file";
  } else if (cause.line > 0) {
    place = U"item " + decimalText(cause.item) + U" of the exchange file";
    place += U" (line " + decimalText(cause.line) + U")";
  } else if (cause.item > 0 && cause.value) {
    place = U"item " + decimalText(cause.item) + U" of the exchange file";
  }
  if (!place.empty() && cause.value)
    place += U", " + quoted(shownText(*cause.value));
  return U"Cause: " + (place.empty() ? U"" : place + U": ") + cause.problem + U"\n";
}

// Item and line are 0 when unknown and become null here, and section and key are given only for a
// phone-file cause.
Json causeJson(const std::optional<Cause>& cause) {
  if (!cause)
    return Json::null();
  const bool phone = cause->file == Cause::File::kPhone;
  auto numberOrNull = [](int64_t number) {
    return number > 0 ? Json::number(number) : Json::null();
  };
  return Json::object()
      .add("file", Json::str(phone ? U"phone" : U"exchange"))
      .add("item", numberOrNull(cause->item))
      .add("line", numberOrNull(cause->line))
      .add("section", phone ? Json::str(cause->section) : Json::null())
      .add("key", phone ? Json::str(cause->key) : Json::null())
      .add("value", cause->value ? Json::str(*cause->value) : Json::null())
      .add("problem", Json::str(cause->problem));
}

Json failureJson(const std::optional<Failure>& failure) {
  if (!failure)
    return Json::null();
  return Json::object()
      .add("note", failure->note ? Json::number(*failure->note) : Json::null())
      .add("message", Json::str(failure->message));
}

Json textOrNull(std::u32string_view text) { return text.empty() ? Json::null() : Json::str(text); }

Json refusalJson(const RefusedNote& note) {
  return Json::object()
      .add("note", Json::number(note.note))
      .add("code", Json::number(note.code))
      .add("name", textOrNull(note.name))
      .add("length", textOrNull(note.length))
      .add("key", textOrNull(note.key))
      .add("keyText", note.keyText ? Json::str(*note.keyText) : Json::null())
      .add("reason", Json::str(note.reason));
}

// "count" carries noteLimit, and "over" is needed minus noteLimit, null whenever no notemax takes
// the whole melody.
Json limitJson(const std::optional<LimitFinding>& limit) {
  if (!limit)
    return Json::null();
  return Json::object()
      .add("note", Json::number(limit->note))
      .add("count", Json::number(limit->noteLimit))
      .add("needed", limit->needed ? Json::number(*limit->needed) : Json::null())
      .add("over", limit->needed ? Json::number(*limit->needed - limit->noteLimit) : Json::null());
}

// The tempo text goes out as a JSON number written from its text, and as null when the setting
// stands for no tempo.
Json tempoJson(const MelodyReport& report) {
  if (!report.tempo)
    return Json::null();
  return Json::object()
      .add("setting", Json::number(report.tempo->setting))
      .add("tempo",
           report.tempo->tempo.empty() ? Json::null() : Json::numberText(report.tempo->tempo));
}

}  // namespace

std::string melodyText(const MelodyReport& report) {
  std::u32string text = U"keyfit melody " + name(report) + U"\n";
  if (report.jobRead) {
    text += U"Phone definition file: " + shownText(report.job.definitionPath, kShownPath);
    // A phone file that cannot be read still runs the check with every key missing; a folder gets
    // its own wording instead of the failure description.
    if (report.phoneFileFailure)
      text += U" (cannot be read: " +
              (report.phoneFileFolder
                   ? std::u32string(U"it is a folder")
                   : std::u32string(frame::failureDescription(*report.phoneFileFailure))) +
              U"; every key reads as missing)";
    text += U"\nMelody: " + decimalText(report.job.noteCount) +
            (report.job.noteCount == 1 ? U" note, tempo " : U" notes, tempo ") +
            tempoText(report.job.tempo) + U"\n";
  }
  text += U"\n";
  if (report.answer) {
    text += name(report) + U" fails " + where(*report.answer, report.job.noteCount) + U":\n";
    text += indented(report.answer->message);
  } else {
    text += name(report) + U" converts this melody.\n";
  }
  // The job's items are unknown here, so nothing past the converter's answer and the cause can be
  // reported.
  if (!report.jobRead)
    return frame::encodeUtf8(report.cause ? text + causeLine(*report.cause) : text);
  if (report.failure)
    text += U"Failure " + where(*report.failure, report.job.noteCount) + U": " +
            firstLine(report.failure->message) + U"\n";
  if (report.cause)
    text += causeLine(*report.cause);
  // The count shows every refusal, while shownLines produces the lines for each one under the
  // label "refused notes".
  text += U"Refused notes: " +
          (report.refusals.empty() ? U"none" : decimalText(report.refusals.size())) + U"\n";
  text += shownLines(report.refusals, refusalLine, U"refused notes");
  if (!report.unchecked.empty())
    text += U"Not checked, since no note of a timed length converts on its own: " +
            noteList(report.unchecked) + U"\n";
  if (!report.typedAsNon.empty())
    text += U"Typed as \"non\" (no key text for them): " + noteList(report.typedAsNon) + U"\n";
  text += limitLine(report);
  text += tempoLine(report);
  text += transposeLine(report);
  return frame::encodeUtf8(text);
}

// Arrays are always present, even when empty, so a reader can iterate without a null check.
Json melodyJson(const MelodyReport& report) {
  Json json = Json::object();
  json.add("converter", Json::str(name(report)));
  json.add("phoneFile", report.jobRead ? Json::str(report.job.definitionPath) : Json::null());
  json.add("notes", report.jobRead ? Json::number(report.job.noteCount) : Json::null());
  json.add("answer", failureJson(report.answer));
  json.add("failure", failureJson(report.failure));
  json.add("cause", causeJson(report.cause));
  Json refusals = Json::array();
  for (const RefusedNote& note : report.refusals)
    refusals.push(refusalJson(note));
  json.add("refusals", std::move(refusals));
  Json unchecked = Json::array();
  for (int64_t note : report.unchecked)
    unchecked.push(Json::number(note));
  json.add("unchecked", std::move(unchecked));
  Json typedAsNon = Json::array();
  for (int64_t note : report.typedAsNon)
    typedAsNon.push(Json::number(note));
  json.add("typedAsNon", std::move(typedAsNon));
  json.add("limit", limitJson(report.limit));
  // Unlike the other fields, "tempo" is left out entirely for handsets that write no tempo, while
  // a failed tempo gives null.
  if (report.handset->tempo != TempoForm::kNone)
    json.add("tempo", tempoJson(report));
  json.add("transpose", report.transpose ? Json::number(*report.transpose) : Json::null());
  return json;
}

}  // namespace keyfit
