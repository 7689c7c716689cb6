// Runs one end-to-end check of keyfit:
//   keyfit_check_runner BIN_FOLDER CHECK_FILE WORK_FOLDER
//
// A check file is UTF-8 text in sections, each opened by a line "=== KIND [WORDS]":
//   === about              what the check shows (ignored)
//   === file NAME [OPTS]   a file laid out in the work folder
//   === job [OPTS]         the exchange file job.txt
//   === keyfit ARGS        runs BIN_FOLDER/keyfit with ARGS (split at blanks)
//   === stdout             its exact standard output (UTF-8, LF line ends)
//   === stderr             its exact standard error (only checked when given)
//   === exit               its exit status (default 0)
// File contents are encoded to Shift_JIS with CR LF line ends; OPTS "utf8" keeps the bytes as
// written, and "esc" turns \r, \n, \t, \\ and \xHH in a line into those bytes. A blank last
// line of a section is only a separator. "@DIR@" stands for the work folder.
//
// Every "keyfit melody CONVERTER ... FILE" is also checked against BIN_FOLDER/CONVERTER run on
// a copy of FILE: keyfit passes exactly the melodies the converter converts, its "answer" is
// the converter's failure message, and the earliest problem it lists (a failure before the
// first note, a refusal, the note limit, a failure after the last note) is the note the
// converter names.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/shift_jis.h"
#include "frame/text.h"
#include "tests/support.h"
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

namespace {

using testsupport::hexValue;
using testsupport::readFile;
using testsupport::replaceAll;
using testsupport::words;
using testsupport::writeFile;

// --- Reading the check -------------------------------------------------------------------

struct Run {
  std::vector<std::string> arguments;
  std::optional<std::string> stdoutText;
  std::optional<std::string> stderrText;
  int exitStatus = 0;
};

struct Check {
  std::map<std::string, std::string> files;  // name: bytes
  std::vector<Run> runs;
};

std::string unescaped(std::string_view text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      bytes += text[i];
      continue;
    }
    char escape = text[++i];
    if (escape == 'x' && i + 2 < text.size()) {
      bytes += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      bytes += escape == 'r' ? '\r' : escape == 'n' ? '\n' : escape == 't' ? '\t' : escape;
    }
  }
  return bytes;
}

// A file section's bytes. Escapes are applied after encoding so that a raw byte stays raw.
std::string fileBytes(const std::vector<std::string>& lines,
                      const std::vector<std::string>& header) {
  bool utf8 = false;
  bool escapes = false;
  for (size_t i = 1; i < header.size(); ++i) {
    if (header[i] == "utf8")
      utf8 = true;
    else if (header[i] == "esc")
      escapes = true;
    else if (header[0] != "file" || i != 1)
      throw std::runtime_error("unknown option " + header[i]);
  }
  std::string bytes;
  for (const std::string& line : lines) {
    std::string encoded = utf8 ? line : frame::encodeShiftJis(frame::decodeUtf8(line));
    bytes += (escapes ? unescaped(encoded) : encoded) + "\r\n";
  }
  return bytes;
}

std::string joinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

void takeSection(Check& check, const std::vector<std::string>& header,
                 std::vector<std::string> lines) {
  if (!lines.empty() && lines.back().empty())
    lines.pop_back();
  const std::string& kind = header[0];
  if (kind == "about")
    return;
  if (kind == "file" && header.size() >= 2)
    check.files[header[1]] = fileBytes(lines, header);
  else if (kind == "job")
    check.files["job.txt"] = fileBytes(lines, header);
  else if (kind == "keyfit")
    check.runs.emplace_back().arguments.assign(header.begin() + 1, header.end());
  else if (check.runs.empty())
    throw std::runtime_error("=== " + kind + " before any === keyfit");
  else if (kind == "stdout")
    check.runs.back().stdoutText = joinedLines(lines);
  else if (kind == "stderr")
    check.runs.back().stderrText = joinedLines(lines);
  else if (kind == "exit")
    check.runs.back().exitStatus = std::stoi(lines.at(0));
  else
    throw std::runtime_error("unknown section " + kind);
}

Check parseCheck(std::string text, const std::string& folder) {
  replaceAll(text, "@DIR@", folder);
  replaceAll(text, "\r\n", "\n");
  Check check;
  std::vector<std::string> header;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("=== ")) {
      lines.push_back(line);
      continue;
    }
    if (!header.empty())
      takeSection(check, header, std::move(lines));
    header = words(line.substr(4));
    lines.clear();
  }
  if (!header.empty())
    takeSection(check, header, std::move(lines));
  return check;
}

// --- Running programs ----------------------------------------------------------------------

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// keyfit writes no carriage return of its own; a console in text mode may add them.
std::string withoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

struct Ran {
  int status;
  std::string out;
  std::string err;
};

Ran run(const fs::path& program, const std::vector<std::string>& arguments,
        const fs::path& folder) {
  std::string line = inQuotes(program.string());
  for (const std::string& argument : arguments)
    line += " " + inQuotes(argument);
  const fs::path out = folder / "stdout.txt";
  const fs::path err = folder / "stderr.txt";
  line += " >" + inQuotes(out.string()) + " 2>" + inQuotes(err.string());
#ifdef _WIN32
  line = inQuotes(line);  // cmd takes off the outer pair of quotes
#endif
  int status = std::system(line.c_str());
#ifndef _WIN32
  status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
  return {status, withoutCarriageReturns(readFile(out)), withoutCarriageReturns(readFile(err))};
}

// --- Reading keyfit's JSON -----------------------------------------------------------------

struct Value {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  std::string text;  // number or string
  std::vector<Value> items;
  std::vector<std::string> keys;

  const Value& operator[](std::string_view key) const {
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key)
        return items[i];
    throw std::runtime_error("JSON has no member " + std::string(key));
  }
  bool isNull() const { return kind == Kind::kNull; }
  long number() const { return std::stol(text); }
};

struct JsonReader {
  std::string_view text;
  size_t at = 0;

  char peek() {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r'))
      ++at;
    if (at >= text.size())
      throw std::runtime_error("JSON ends early");
    return text[at];
  }
  void expect(char c) {
    if (peek() != c)
      throw std::runtime_error(std::string("JSON: expected ") + c + " at " + std::to_string(at));
    ++at;
  }
  std::string string() {
    expect('"');
    std::string value;
    while (at < text.size() && text[at] != '"') {
      char c = text[at++];
      if (c != '\\') {
        value += c;
        continue;
      }
      char escape = text.at(at++);
      if (escape == 'u') {
        value += frame::encodeUtf8(std::u32string(
            1, static_cast<char32_t>(std::stoi(std::string(text.substr(at, 4)), nullptr, 16))));
        at += 4;
      } else {
        value += escape == 'n' ? '\n' : escape == 'r' ? '\r' : escape == 't' ? '\t' : escape;
      }
    }
    expect('"');
    return value;
  }
  Value value() {
    Value v;
    char c = peek();
    if (c == '{' || c == '[') {
      v.kind = c == '{' ? Value::Kind::kObject : Value::Kind::kArray;
      ++at;
      char close = c == '{' ? '}' : ']';
      while (peek() != close) {
        if (!v.items.empty())
          expect(',');
        if (v.kind == Value::Kind::kObject) {
          v.keys.push_back(string());
          expect(':');
        }
        v.items.push_back(value());
      }
      ++at;
    } else if (c == '"') {
      v.kind = Value::Kind::kString;
      v.text = string();
    } else {
      size_t end = text.find_first_of(",]}\n", at);
      v.text = std::string(text.substr(at, end - at));
      at = end;
      v.kind = v.text == "null"                        ? Value::Kind::kNull
               : v.text == "true" || v.text == "false" ? Value::Kind::kBool
                                                       : Value::Kind::kNumber;
    }
    return v;
  }
};

Value parseJson(std::string_view text) {
  JsonReader reader{text};
  Value value = reader.value();
  if (reader.at < text.size() && text.substr(reader.at) != "\n")
    throw std::runtime_error("JSON: text after the document");
  return value;
}

// --- Agreement with the converter ----------------------------------------------------------

// The converter's answer: empty when it converted; else its message (UTF-8).
std::optional<std::string> converterFailure(const std::string& record) {
  const std::string failure = "#FALSE#\r\n\"";
  if (!record.starts_with(failure))
    return std::nullopt;
  std::string message = record.substr(failure.size());
  if (message.ends_with("\"\r\n"))
    message.resize(message.size() - 3);
  return frame::encodeUtf8(frame::decodeShiftJis(message));
}

// The note number that ends a failure message ("" when it names none).
std::string namedNote(const std::string& message) {
  const std::string marker = frame::encodeUtf8(U"処理中音符番号：");
  size_t at = message.rfind(marker);
  return at == std::string::npos ? "?" : message.substr(at + marker.size());
}

// The earliest problem keyfit lists, as the converter would name its note.
std::string earliestListed(const Value& report) {
  std::optional<long> earliest;
  auto consider = [&](long note) {
    if (!earliest || note < *earliest)
      earliest = note;
  };
  const Value& failure = report["failure"];
  if (!failure.isNull()) {
    if (failure["note"].isNull())
      return "";
    consider(failure["note"].number());
  }
  if (!report["refusals"].items.empty())
    consider(report["refusals"].items[0]["note"].number());
  if (!report["limit"].isNull())
    consider(report["limit"]["note"].number());
  return earliest ? std::to_string(*earliest) : "none";
}

bool agrees(const fs::path& bin, const std::vector<std::string>& arguments,
            const fs::path& folder) {
  const std::string& converter = arguments.at(1);
  const std::string& job = arguments.back();
  const fs::path copy = folder / "agreement_job.txt";
  writeFile(copy, readFile(job));
  run(bin / converter, {copy.string()}, folder);
  std::optional<std::string> failure = converterFailure(readFile(copy));
  Ran keyfit = run(bin / "keyfit", {"melody", converter, "--json", job}, folder);
  Value report = parseJson(keyfit.out);

  std::string problem;
  if (keyfit.status != (failure ? 1 : 0))
    problem = "keyfit exits " + std::to_string(keyfit.status);
  else if (!failure && earliestListed(report) != "none")
    problem = "keyfit lists a problem at note " + earliestListed(report);
  else if (failure && report["answer"]["message"].text != *failure)
    problem = "keyfit's answer is " + report["answer"]["message"].text;
  else if (failure && earliestListed(report) != namedNote(*failure))
    problem = "keyfit's earliest problem is at note " + earliestListed(report);
  if (problem.empty())
    return true;
  std::cerr << "disagreement with " << converter << " on " << job << ": " << problem
            << "\n--- the converter answers: " << (failure ? *failure : "success") << "\n";
  return false;
}

std::string visible(const std::string& text) {
  std::string shown;
  for (char c : text)
    shown += c == '\r' ? std::string("\\r") : std::string(1, c);
  return shown;
}

bool compare(const std::string& what, const std::string& got, const std::string& expected) {
  if (got == expected)
    return true;
  std::cerr << "--- " << what << ":\n" << visible(got) << "--- expected:\n" << visible(expected);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: keyfit_check_runner BIN_FOLDER CHECK_FILE WORK_FOLDER\n";
    return 2;
  }
  const fs::path bin = fs::absolute(argv[1]);
  const fs::path folder = fs::absolute(argv[3]);
  fs::remove_all(folder);
  fs::create_directories(folder);
  Check check;
  try {
    check = parseCheck(readFile(argv[2]), folder.generic_string());
    bool passed = true;
    for (const auto& [name, bytes] : check.files)
      writeFile(folder / name, bytes);
    for (const Run& step : check.runs) {
      Ran ran = run(bin / "keyfit", step.arguments, folder);
      std::string label = "keyfit";
      for (const std::string& argument : step.arguments)
        label += " " + argument;
      if (ran.status != step.exitStatus) {
        std::cerr << label << ": exit status " << ran.status << ", expected " << step.exitStatus
                  << "\n";
        passed = false;
      }
      if (step.stdoutText)
        passed &= compare(label + " writes", ran.out, *step.stdoutText);
      if (step.stderrText)
        passed &= compare(label + " reports", ran.err, *step.stderrText);
      if (step.arguments.size() >= 3 && step.arguments[0] == "melody" && step.exitStatus != 2)
        passed &= agrees(bin, step.arguments, folder);
    }
    return passed ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << argv[2] << ": " << error.what() << "\n";
    return 2;
  }
}
