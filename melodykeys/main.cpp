// melodykeys: a melody file (RTTTL, MML, MIDI) through one converter without the host editor.
// See --help.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/platform.h"
#include "frame/shift_jis.h"
#include "frame/text.h"
#include "keyfit/handsets.h"
#include "melodykeys/export.h"
#include "melodykeys/output.h"
#include "melodykeys/run.h"
#include "project_version.h"

namespace {

using melodykeys::kConverted;
using melodykeys::kUnusable;

// Printed to standard output for --help or -h, and the exit status is then kConverted.
constexpr std::string_view kHelp =
    R"(Usage:
  melodykeys CONVERTER PHONE_FILE MELODY_FILE [options]
  melodykeys export JOB_FILE OUTPUT_FILE

Reads a melody file, builds the job a host editor would build from it (PHONE_FILE as the
phone definition file, the tempo, the note codes), converts it with the converter's own step
and prints the result text, one line per line. When the converter refuses the melody, its
message and keyfit's report (every refused note, the note limit, the transposition that
would fit) go to standard error.

MELODY_FILE is RTTTL (.rtttl, .rtx), MML (.mml), a Standard MIDI File (.mid, .midi), or an
exchange file as a host writes it; any other name is recognised by its content.

melodykeys export writes the melody of an exchange file as a Standard MIDI File, RTTTL or MML,
by the extension of OUTPUT_FILE (.mid, .rtttl, .mml).

CONVERTER is one of cellkeys_a, cellkeys_b, cellkeys_c, cellkeys_d, cellkeys_e, phskeys_a,
phskeys_b, phskeys_c, phskeys_d.

Options:
  --transpose N     move every note N semitones (up when positive); rests stay
  --transpose auto  the smallest transposition that brings every note into c3..c6s and
                    leaves no note refused by the converter
  --approximate     round lengths without a note code to the nearest length with one
  --tempo BPM       the tempo in quarter notes per minute instead of the file's
  --track N         the track of a MIDI file (from 1) instead of the first with notes
  --format F        rtttl, mml, midi or job, instead of recognising it
  --job JOB_FILE    also write the job as an exchange file, as a host writes it
  --json            the job, the answer and keyfit's report as one JSON object
  --help            this text
  --version         the version of melodykeys

Exit status: 0 when the converter converts the melody, 1 when it refuses it, 2 for a usage
error or a file that cannot be read or used.

Examples:
  melodykeys cellkeys_a phone.ini song.mml
  melodykeys phskeys_b phone.ini song.mid --track 2 --transpose auto --job job.txt
  melodykeys export job.txt song.rtttl
)";

// Writes the bytes unchanged and adds no newline.
void write(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// Both error writers return kUnusable so callers can return their result directly. Usage errors
// also point to --help.
int usageError(std::string_view problem) {
  write(stderr, "melodykeys: " + std::string(problem) + "\nTry 'melodykeys --help'.\n");
  return kUnusable;
}

int fileError(std::string_view problem) {
  write(stderr, "melodykeys: " + std::string(problem) + "\n");
  return kUnusable;
}

std::string failureText(frame::FailureKind kind) {
  return frame::encodeUtf8(frame::failureDescription(kind));
}

// Filled by parseArguments. request holds everything run needs except the paths and the name,
// which convertMelody sets after reading the files.
struct Command {
  std::vector<std::u32string> words;  // converter, phone file, melody file; or export, job, output
  melodykeys::Request request;
  std::optional<std::u32string> jobPath;
  bool json = false;
  bool help = false;
  bool version = false;
};

// from_chars must use the whole text, so "12x", " 12" and "+12" are refused, as is any value
// outside low to high.
std::optional<int> wholeNumber(std::string_view text, int low, int high) {
  int number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < low || number > high)
    return std::nullopt;
  return number;
}

// Sets the option `name` to `value`; returns the problem, or an empty text.
std::string setOption(std::string_view name, const std::u32string& value, Command& command) {
  const std::string text = frame::encodeUtf8(value);
  melodykeys::Request& request = command.request;
  if (name == "--transpose") {
    // "auto" fails wholeNumber, so transpose stays 0 and the auto flag alone makes the option
    // valid. A number clears the flag, so the last --transpose given wins.
    request.transposeAuto = text == "auto";
    std::optional<int> semitones = wholeNumber(text, -1000, 1000);
    request.transpose = semitones.value_or(0);
    return request.transposeAuto || semitones ? "" : "--transpose takes auto or -1000 to 1000";
  }
  if (name == "--tempo") {
    request.tempo = wholeNumber(text, melody::kSlowestTempo, melody::kFastestTempo);
    return request.tempo ? "" : "--tempo takes 1 to 999999";
  }
  if (name == "--track") {
    std::optional<int> track = wholeNumber(text, 1, 65535);
    // A bad value leaves track at 0, which usesConversionOptions reads as not given.
    request.track = track.value_or(0);
    return track ? "" : "--track takes a track number from 1";
  }
  if (name == "--format") {
    std::optional<melodykeys::InputFormat> format = melodykeys::inputFormatNamed(text);
    request.format = format.value_or(melodykeys::InputFormat::kAuto);
    // "auto" is refused here even when inputFormatNamed returns a value for it, so only the
    // formats the help lists pass.
    return format && text != "auto" ? "" : "--format takes rtttl, mml, midi or job";
  }
  // Only --job reaches this line: readOption calls setOption only for names that takesValue lists,
  // and the other four return above.
  command.jobPath = value;  // --job
  return "";
}

bool takesValue(std::string_view name) {
  for (std::string_view option : {"--transpose", "--tempo", "--track", "--format", "--job"})
    if (name == option)
      return true;
  return false;
}

// Reads the option at `i` (and its value); returns the problem, or an empty text.
std::string readOption(const std::vector<std::u32string>& arguments, size_t& i, Command& command) {
  const std::string argument = frame::encodeUtf8(arguments[i]);
  // "--tempo=90" splits at the first '='. With no '=', name is the whole argument and the value is
  // the next argument.
  const size_t equals = argument.find('=');
  const std::string name = argument.substr(0, equals);
  // Flags must match the whole argument, so "--json=1" is reported as an unknown option.
  if (argument == "--json" || argument == "--approximate" || argument == "--help" ||
      argument == "-h" || argument == "--version") {
    command.json |= argument == "--json";
    command.request.approximate |= argument == "--approximate";
    command.help |= argument == "--help" || argument == "-h";
    command.version |= argument == "--version";
    return "";
  }
  if (!takesValue(name))
    return "unknown option " + argument;
  if (equals != std::string::npos)
    return setOption(name, arguments[i].substr(equals + 1), command);
  // i moves onto the value so the outer loop does not take it as a word. An option with nothing
  // after it is a problem.
  if (++i == arguments.size())
    return name + " takes a value";
  return setOption(name, arguments[i], command);
}

bool usesConversionOptions(const Command& command) {
  const melodykeys::Request& request = command.request;
  // True for any option that changes the conversion. --help and --version are not counted, as
  // parseArguments returns before asking when either is set.
  return command.json || command.jobPath || request.transpose != 0 || request.transposeAuto ||
         request.approximate || request.tempo || request.track != 0 ||
         request.format != melodykeys::InputFormat::kAuto;
}

// Options may stand anywhere; returns the problem, or an empty text.
std::string parseArguments(const std::vector<std::u32string>& arguments, Command& command) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    // A lone "-" is a word, not an option. Options and words may be mixed in any order.
    if (arguments[i].starts_with(U"-") && arguments[i].size() > 1) {
      if (std::string problem = readOption(arguments, i, command); !problem.empty())
        return problem;
    } else {
      command.words.push_back(arguments[i]);
    }
  }
  // Help and version need no words, so the checks on the words are skipped. When both are given,
  // main prints the help.
  if (command.help || command.version)
    return "";
  if (command.words.empty())
    return "no converter given";
  if (command.words[0] == U"export") {
    if (command.words.size() != 3)
      return "export takes a job file and an output file";
    // export with any conversion option is a usage error; the option is not silently ignored.
    return usesConversionOptions(command) ? "export takes no options" : "";
  }
  if (command.words.size() != 3)
    return "a converter, a phone definition file and a melody file are needed";
  command.request.converter = frame::encodeUtf8(command.words[0]);
  // The converter name is checked before any file is read.
  if (!keyfit::findHandset(command.request.converter))
    return "unknown converter " + command.request.converter;
  return "";
}

std::optional<std::string> readFile(std::string_view what, const std::u32string& path) {
  frame::platform::FileContent content = frame::platform::readWholeFile(path);
  if (!content.failure)
    return std::move(content.bytes);
  // The problem is printed here, so callers only return kUnusable.
  fileError("cannot read the " + std::string(what) + " " + frame::encodeUtf8Lossless(path) + ": " +
            failureText(*content.failure));
  return std::nullopt;
}

bool writeFile(const std::u32string& path, std::string_view bytes) {
  std::optional<frame::FailureKind> failure = frame::platform::writeWholeFile(path, bytes);
  if (failure)
    fileError("cannot write " + frame::encodeUtf8Lossless(path) + ": " + failureText(*failure));
  return !failure;
}

int exportMelody(const Command& command) {
  const std::u32string& jobPath = command.words[1];
  const std::u32string& outputPath = command.words[2];
  // The output format comes from the extension alone, and an unknown extension is refused before
  // the job file is read.
  std::optional<melody::Format> format =
      melody::formatOfExtension(frame::encodeUtf8Lossless(outputPath));
  if (!format)
    return usageError("the output file's name must end in .mid, .rtttl or .mml");
  std::optional<std::string> job = readFile("exchange file", jobPath);
  if (!job)
    return kUnusable;
  melodykeys::Exported exported = melodykeys::exportJob(*job, *format);
  // Each error is printed on its own line with the job file's name as its location. If there are
  // any errors, no output file is written.
  for (const melody::MelodyError& error : exported.errors)
    write(stderr, melody::errorLine(frame::encodeUtf8Lossless(jobPath), error) + "\n");
  if (!exported.errors.empty())
    return kUnusable;
  return writeFile(outputPath, exported.bytes) ? kConverted : kUnusable;
}

int convertMelody(Command& command) {
  const std::u32string& phonePath = command.words[1];
  const std::u32string& melodyPath = command.words[2];
  std::optional<std::string> phone =
      readFile("phone definition file", frame::platform::profilePath(phonePath));
  if (!phone)
    return kUnusable;
  std::optional<std::string> melody = readFile("melody file", melodyPath);
  if (!melody)
    return kUnusable;
  // Set only after both files have been read, for run and its report.
  command.request.phonePath = phonePath;
  command.request.melodyName = frame::encodeUtf8Lossless(melodyPath);
  const melodykeys::MelodyRun run = melodykeys::run(command.request, *phone, *melody);
  // The job file is written only when the run has no errors. run leaves exchangeFile empty when
  // the job cannot hold the phone path, as the message says.
  if (command.jobPath && run.errors.empty()) {
    if (!run.exchangeFile)
      return fileError(
          "the job cannot be written: the phone definition file's path holds a "
          "double quote or a character without a Shift_JIS code");
    if (!writeFile(*command.jobPath, *run.exchangeFile))
      return kUnusable;
  }
  // With --json the JSON takes the place of the text output, and the status comes from exitStatus
  // instead of runText.
  if (command.json) {
    write(stdout, keyfit::formatJson(melodykeys::runJson(run)));
    return melodykeys::exitStatus(run);
  }
  melodykeys::Printed printed = melodykeys::runText(run, command.request.melodyName);
  write(stdout, printed.out);
  write(stderr, printed.err);
  return printed.status;
}

}  // namespace

int main(int argc, char** argv) {
  Command command;
  std::string problem = parseArguments(frame::platform::arguments(argc, argv), command);
  if (!problem.empty())
    return usageError(problem);
  if (command.help) {
    write(stdout, kHelp);
    return kConverted;
  }
  if (command.version) {
    write(stdout, "melodykeys " + std::string(kProjectVersion) + "\n");
    return kConverted;
  }
  // words is not empty here: parseArguments refuses an empty list unless help or version was asked
  // for, and both of those return above.
  return command.words[0] == U"export" ? exportMelody(command) : convertMelody(command);
}
