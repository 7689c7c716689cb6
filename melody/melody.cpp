/*
 * Picks a melody file's format by extension or content and routes reading and writing to each
 * format's reader or writer. It also formats errors and job problems as lines. Format names and
 * extensions sit in two tables that the lookups search in order.
 */
#include "melody/melody.h"

#include <algorithm>

#include "melody/text_scanner.h"

namespace melody {

namespace {

struct FormatName {
  Format format;
  std::string_view name;
};

constexpr FormatName kFormatNames[] = {
    {Format::kRtttl, "rtttl"}, {Format::kMml, "mml"}, {Format::kMidi, "midi"}};

struct Extension {
  std::string_view extension;
  std::optional<Format> format;  // empty: decided by the content
};

// txt has no format of its own, so detectFormat looks at the content without the MIDI check and
// formatOfExtension gives empty.
constexpr Extension kExtensions[] = {{"rtttl", Format::kRtttl}, {"rtx", Format::kRtttl},
                                     {"mml", Format::kMml},     {"mid", Format::kMidi},
                                     {"midi", Format::kMidi},   {"txt", std::nullopt}};

std::string lowered(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), asciiLower);
  return lower;
}

std::string_view extensionOf(std::string_view fileName) {
  size_t dot = fileName.find_last_of('.');
  size_t slash = fileName.find_last_of("/\\");
  // A dot before the last slash belongs to a folder, so "a.d/song" has no extension, while "song."
  // gives an empty one.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
    return {};
  return fileName.substr(dot + 1);
}

// Two colons; or one, followed by a d=, o= or b= default (an RTTTL text that lost its second).
bool looksLikeRtttl(std::string_view text) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos)
    return false;
  // In "tune:d=4,o=5,b=100:c" the second colon decides; without it, "tune: d=4" still passes, as
  // the key is d and the next non-blank is '='.
  if (text.find(':', colon + 1) != std::string_view::npos)
    return true;
  size_t key = text.find_first_not_of(" \t\r\n", colon + 1);
  if (key == std::string_view::npos ||
      std::string_view("dobDOB").find(text[key]) == std::string_view::npos)
    return false;
  size_t equals = text.find_first_not_of(" \t\r\n", key + 1);
  return equals != std::string_view::npos && text[equals] == '=';
}

Format formatByContent(std::string_view bytes, bool textOnly) {
  // With textOnly a .txt file is never MIDI, even when it begins with MThd.
  if (!textOnly && bytes.starts_with("MThd"))
    return Format::kMidi;
  return looksLikeRtttl(bytes) ? Format::kRtttl : Format::kMml;
}

}  // namespace

std::string errorLine(std::string_view fileName, const MelodyError& error) {
  std::string line(fileName);
  // line > 0 marks a place in a text and offset >= 0 one in a MIDI file; a default Place gives
  // just "name: message".
  if (error.place.line > 0)
    line += ":" + std::to_string(error.place.line) + ":" + std::to_string(error.place.column) + ":";
  else if (error.place.offset >= 0)
    line += ": byte " + std::to_string(error.place.offset) + ":";
  else
    line += ":";
  return line + " " + error.message;
}

std::optional<Format> formatNamed(std::string_view name) {
  // The name is compared in lower case, so "MIDI" and "Midi" are found too.
  for (const FormatName& entry : kFormatNames)
    if (entry.name == lowered(name))
      return entry.format;
  return std::nullopt;
}

std::string_view formatName(Format format) {
  for (const FormatName& entry : kFormatNames)
    if (entry.format == format)
      return entry.name;
  return {};
}

Format detectFormat(std::string_view fileName, std::string_view bytes) {
  std::string extension = lowered(extensionOf(fileName));
  for (const Extension& entry : kExtensions) {
    // The first matching extension decides; an unknown or missing one falls to the content, where
    // MThd counts.
    if (entry.extension == extension)
      return entry.format ? *entry.format : formatByContent(bytes, true);
  }
  return formatByContent(bytes, false);
}

std::optional<Format> formatOfExtension(std::string_view fileName) {
  std::string extension = lowered(extensionOf(fileName));
  for (const Extension& entry : kExtensions) {
    if (entry.extension == extension)
      return entry.format;
  }
  return std::nullopt;
}

ReadResult parseMelody(Format format, std::string_view bytes, int midiTrack) {
  switch (format) {
    case Format::kRtttl:
      return parseRtttl(bytes);
    case Format::kMml:
      return parseMml(bytes);
    case Format::kMidi:
      // kMidi breaks out to the MIDI call below the switch, so every path returns.
      break;
  }
  return parseMidi(bytes, midiTrack);
}

std::string formatMelody(Format format, const MelodyJob& job) {
  switch (format) {
    case Format::kRtttl:
      return formatRtttl(job);
    case Format::kMml:
      return formatMml(job);
    case Format::kMidi:
      break;
  }
  return formatMidi(job);
}

TempoRange tempoRange(Format format) {
  constexpr TempoRange kMidiTempos = {4, 7800};
  return format == Format::kMidi ? kMidiTempos : TempoRange{kSlowestTempo, kFastestTempo};
}

std::vector<MelodyError> jobProblems(const MelodyJob& job, Format format) {
  std::vector<MelodyError> problems;
  for (size_t i = 0; i < job.codes.size(); ++i) {
    // Notes are numbered from 1, and every bad code gets its own problem.
    if (!isNoteCode(job.codes[i]))
      problems.push_back({{},
                          "note " + std::to_string(i + 1) + ": code " +
                              std::to_string(job.codes[i]) +
                              " is not a note code (pitch 0 to 38, length 0 to 9)"});
  }
  TempoRange range = tempoRange(format);
  // At most one tempo problem, checked against the format's range: 8000 passes for RTTTL and MML
  // but not for MIDI.
  if (job.tempo < range.slowest || job.tempo > range.fastest)
    problems.push_back(
        {{},
         "tempo " + std::to_string(job.tempo) + " is outside " + std::string(formatName(format)) +
             "'s range " + std::to_string(range.slowest) + " to " + std::to_string(range.fastest)});
  return problems;
}

}  // namespace melody
