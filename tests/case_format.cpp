/*
 * Parses the text form of an end-to-end case into a Case. Lines starting "=== " open sections: the
 * first word names the kind and the remaining words set options. Each section's lines are expanded
 * for repeats, have their placeholders replaced, have their escapes read and are encoded into
 * exact file bytes. An "args" section begins a run, and the expected, stdout, stderr and exit
 * sections attach to the latest run. The file also splits argument text into words and shows bytes
 * readably for messages.
 */
#include "tests/case_format.h"

#include <stdexcept>

#include "frame/shift_jis.h"
#include "frame/text.h"
#include "tests/support.h"

namespace cases {

namespace {

using testsupport::hexValue;
using testsupport::replaceAll;
using testsupport::words;

// A final "\n" adds no empty last line, but an empty line between two newlines is kept: "a\n\n"
// gives "a" and "".
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

// By default each line, including the last, ends with CRLF, escapes are off and the text is
// encoded as Shift_JIS.
struct SectionOptions {
  std::string lineEnd = "\r\n";
  bool finalLineEnd = true;
  bool escapes = false;
  bool shiftJis = true;
};

// Options start at `first` because the words before it are the kind and, for "file", the name. A
// later line-end option overrides an earlier one, so "lf cr" gives CR.
SectionOptions optionsOf(const std::vector<std::string>& header, size_t first) {
  SectionOptions options;
  for (size_t i = first; i < header.size(); ++i) {
    const std::string& option = header[i];
    if (option == "lf")
      options.lineEnd = "\n";
    else if (option == "cr")
      options.lineEnd = "\r";
    else if (option == "joined")
      options.lineEnd = "";
    else if (option == "noeol")
      options.finalLineEnd = false;
    else if (option == "esc")
      options.escapes = true;
    else if (option == "utf8")
      options.shiftJis = false;
    else
      throw std::runtime_error("unknown option " + option);
  }
  return options;
}

// One line's bytes: text encoded, escapes (when on) giving raw bytes. Escapes are read in the
// UTF-8 text, before encoding: the second byte of a Shift_JIS character may be 0x5C, a
// backslash, and must stay part of its character.
std::string lineBytes(std::string_view line, const SectionOptions& options) {
  auto encode = [&](std::string_view utf8) {
    return options.shiftJis ? frame::encodeShiftJis(frame::decodeUtf8(utf8)) : std::string(utf8);
  };
  if (!options.escapes)
    return encode(line);
  std::string bytes;
  std::string pending;
  for (size_t i = 0; i < line.size(); ++i) {
    // A backslash that is the last character of a line stays a literal byte rather than starting
    // an escape.
    if (line[i] != '\\' || i + 1 >= line.size()) {
      pending += line[i];
      continue;
    }
    // Text before an escape is encoded in one piece, so each multi-byte character is encoded
    // whole.
    bytes += encode(pending);
    pending.clear();
    char escape = line[++i];
    if (escape == 'r')
      bytes += '\r';
    else if (escape == 'n')
      bytes += '\n';
    else if (escape == 't')
      bytes += '\t';
    else if (escape == '\\')
      bytes += '\\';
    else if (escape == 'x' && i + 2 < line.size())
      bytes += static_cast<char>(hexValue(line[i + 1]) * 16 + hexValue(line[i + 2])), i += 2;
    else
      throw std::runtime_error("bad escape");
  }
  return bytes + encode(pending);
}

// "@repeat N text" stands for N copies of the line "text".
std::vector<std::string> expandRepeats(const std::vector<std::string_view>& lines) {
  std::vector<std::string> expanded;
  for (std::string_view line : lines) {
    if (!line.starts_with("@repeat ")) {
      expanded.emplace_back(line);
      continue;
    }
    // 8 is the length of "@repeat ". The count runs to the next blank, and with no text after it
    // the copies are empty lines. A count of zero or less gives no lines, and a count that is not
    // a number makes stol throw, which parseCase reports with the line.
    std::string_view rest = line.substr(8);
    size_t blank = rest.find(' ');
    long count = std::stol(std::string(rest.substr(0, blank)));
    std::string_view repeated = blank == std::string_view::npos ? "" : rest.substr(blank + 1);
    for (long i = 0; i < count; ++i)
      expanded.emplace_back(repeated);
  }
  return expanded;
}

// What the placeholders of a case stand for.
struct Placeholders {
  std::string folder;      // @DIR@
  std::string jsonFolder;  // @DIR_JSON@: as a JSON string writes it

  // `text` with the placeholders replaced; in a section with escapes, the backslashes of a
  // Windows folder must survive escape processing.
  std::string apply(std::string text, bool escapes) const {
    // Works on copies, so each call starts again from the folder as given.
    std::string dir = folder;
    std::string jsonDir = jsonFolder;
    if (escapes) {
      replaceAll(dir, "\\", "\\\\");
      replaceAll(jsonDir, "\\", "\\\\");
    }
    replaceAll(text, "@DIR_JSON@", jsonDir);
    replaceAll(text, "@DIR@", dir);
    return text;
  }
};

std::string sectionBytes(const std::vector<std::string_view>& lines, const SectionOptions& options,
                         const Placeholders& placeholders) {
  std::vector<std::string> expanded = expandRepeats(lines);
  std::string bytes;
  for (size_t i = 0; i < expanded.size(); ++i) {
    bytes += lineBytes(placeholders.apply(expanded[i], options.escapes), options);
    // The line end always goes between lines, and after the last one only with finalLineEnd. With
    // "joined" it is empty.
    if (i + 1 < expanded.size() || options.finalLineEnd)
      bytes += options.lineEnd;
  }
  return bytes;
}

// The run that `expected`, `stdout`, `stderr` and `exit` are about: the last one begun.
Run& currentRun(Case& parsed) {
  // Sections that come before any "args" create the first run, which has no arguments and so uses
  // the exchange file's path.
  if (parsed.runs.empty())
    parsed.runs.emplace_back();
  return parsed.runs.back();
}

void takeSection(Case& parsed, const std::vector<std::string>& header,
                 const std::vector<std::string_view>& lines, const Placeholders& placeholders) {
  const std::string& kind = header.at(0);
  // Option words begin after the kind, and for "file" after the name as well.
  auto bytes = [&](size_t firstOption) {
    return sectionBytes(lines, optionsOf(header, firstOption), placeholders);
  };
  if (kind == "file") {
    parsed.files.push_back({header.at(1), bytes(2)});
  } else if (kind == "job") {
    // Uses jobName as it stands when this section is read, so a "jobname" section must come
    // earlier to rename the job file.
    parsed.files.push_back({parsed.jobName, bytes(1)});
  } else if (kind == "jobname") {
    // Only the first line is taken; lines.at throws when the section is empty.
    parsed.jobName = std::string(lines.at(0));
  } else if (kind == "folder") {
    parsed.folders.push_back(header.at(1));
  } else if (kind == "args") {
    // Every "args" section begins a new run. An empty section gives empty arguments, not absent
    // ones. Placeholders apply without doubling backslashes.
    parsed.runs.emplace_back().arguments =
        placeholders.apply(lines.empty() ? "" : std::string(lines.at(0)), false);
  } else if (kind == "expected") {
    currentRun(parsed).expected = bytes(1);
  } else if (kind == "stdout") {
    currentRun(parsed).standardOutput = bytes(1);
  } else if (kind == "stderr") {
    currentRun(parsed).standardError = bytes(1);
  } else if (kind == "exit") {
    currentRun(parsed).exitStatus = std::stoi(std::string(lines.at(0)));
  } else if (kind != "about") {
    throw std::runtime_error("unknown section " + kind);
  }
}

}  // namespace

Case parseCase(std::string_view text, const std::string& folder) {
  // Backslashes are doubled as a JSON string writes them: "Z:\w" becomes "Z:\\w".
  std::string jsonFolder = folder;
  replaceAll(jsonFolder, "\\", "\\\\");
  const Placeholders placeholders{folder, jsonFolder};
  Case parsed;
  std::vector<std::string> header;
  std::vector<std::string_view> lines;
  size_t lineNumber = 0;
  auto finish = [&] {
    if (header.empty())
      return;
    // A blank line before the next header only separates sections.
    if (!lines.empty() && lines.back().empty())
      lines.pop_back();
    try {
      takeSection(parsed, header, lines, placeholders);
    } catch (const std::exception& error) {
      // When a new header triggers finish, lineNumber already counts that header's line. At the
      // end of the text it counts the last line.
      throw std::runtime_error("section ending at line " + std::to_string(lineNumber) + ": " +
                               error.what());
    }
  };
  for (std::string_view line : splitLines(text)) {
    ++lineNumber;
    if (line.starts_with("=== ")) {
      finish();
      header = words(line.substr(4));
      lines.clear();
    } else if (!header.empty()) {
      lines.push_back(line);
    }
  }
  finish();
  // Ensures there is at least one run, so a case with no run sections still starts the program
  // once.
  currentRun(parsed);
  return parsed;
}

// A quote toggles grouping and marks a word even when nothing is inside, so "" yields an empty
// word. Quotes inside a word join text across blanks: a"b c"d gives "ab cd".
std::vector<std::string> argumentWords(std::string_view arguments) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : arguments) {
    if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord)
        words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '"')
      quoted = !quoted;
    else
      word += c;
  }
  if (inWord)
    words.push_back(word);
  return words;
}

std::string showBytes(std::string_view bytes) {
  std::string shown;
  // Code points U+DC80 to U+DCFF are shown as the byte c − 0xDC00, that is \x80 to \xFF.
  for (char32_t c : frame::decodeShiftJis(bytes)) {
    if (c == U'\r')
      shown += "\\r";
    else if (c == U'\n')
      shown += "\\n\n";
    else if (c >= 0xDC80 && c <= 0xDCFF)
      shown += "\\x" + std::string(1, "0123456789ABCDEF"[(c - 0xDC00) >> 4]) +
               std::string(1, "0123456789ABCDEF"[(c - 0xDC00) & 15]);
    else
      shown += frame::encodeUtf8(std::u32string(1, c));
  }
  return shown;
}

}  // namespace cases
