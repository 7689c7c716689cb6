// keyfit: checks a phone definition file or a melody against one converter and reports every
// problem at once. See --help.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "frame/exchange.h"
#include "frame/platform.h"
#include "frame/text.h"
#include "keyfit/melody.h"
#include "keyfit/output.h"
#include "keyfit/phone_check.h"
#include "project_version.h"

namespace {

// These are the only statuses main returns; kUsageError also covers a file named on the command
// line that cannot be read.
constexpr int kNothingFails = 0;
constexpr int kSomethingFails = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kHelp =
    R"(Usage:
  keyfit profile CONVERTER PHONE_FILE [--json]
  keyfit melody CONVERTER EXCHANGE_FILE [--json]

Checks a phone definition file, or the melody of an exchange file, the way one converter
reads it, and reports every problem at once instead of the first.

keyfit profile: a grid of the 39 pitches by the 10 lengths (present, missing, "non", or
  refused whatever the file holds), the values the converter's buffer cuts, the values it
  takes as numbers that do not convert, every value it reads, tempo steps out of order, keys
  and sections it does not read, lines it ignores, and bytes that are not Shift_JIS.
keyfit melody: what the converter answers, every note it refuses, where its note limit stops
  the melody and the "notemax" that would take it, the tempo setting of the PHS converters,
  and the smallest transposition that leaves no note refused. The exchange file is only read.

CONVERTER is one of cellkeys_a, cellkeys_b, cellkeys_c, cellkeys_d, cellkeys_e, phskeys_a,
phskeys_b, phskeys_c, phskeys_d.

Options:
  --json      the report as JSON instead of text
  --help      this text
  --version   the version of keyfit

Exit status: 0 when nothing would fail, 1 when something would, 2 for a usage error or a
file named here that cannot be read.

Examples:
  keyfit profile cellkeys_a phone.ini
      how cellkeys_a reads phone.ini; exits with 1 if a number does not convert, or if a
      note key it refuses is missing inside the range of pitches the file covers
  keyfit melody phskeys_b --json job.txt
      {"converter": "phskeys_b", ..., "refusals": [{"note": 3, "name": "d4", "length": "4",
      ...}], "limit": {"note": 5, "count": 3, ...}, "tempo": {...}, "transpose": 2}
)";

void write(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// An argument in a message, as it was typed.
std::string typed(std::u32string_view argument) { return frame::encodeUtf8Lossless(argument); }

int usageError(std::string_view problem) {
  // Problems go to stderr as "keyfit: <problem>" followed by a pointer to --help.
  write(stderr, "keyfit: " + std::string(problem) + "\nTry 'keyfit --help'.\n");
  return kUsageError;
}

// A folder is one of the denied accesses to the system; a person wants to know which.
int cannotRead(std::string_view what, const std::u32string& path, frame::FailureKind kind,
               bool folder) {
  // A folder is reported as such; otherwise the failure kind's description is used.
  const std::string reason =
      folder ? "it is a folder" : frame::encodeUtf8(frame::failureDescription(kind));
  write(stderr,
        "keyfit: cannot read the " + std::string(what) + " " + typed(path) + ": " + reason + "\n");
  return kUsageError;
}

// Only these kinds count as the exchange file itself being unreadable. checkMelody turns any other
// read failure into a failed answer inside the report.
bool isFileKind(frame::FailureKind kind) {
  using frame::FailureKind;
  return kind == FailureKind::kFileNotFound || kind == FailureKind::kPathNotFound ||
         kind == FailureKind::kBadFileName || kind == FailureKind::kPermissionDenied;
}

struct Command {
  std::vector<std::u32string> words;  // command, converter, file
  bool json = false;
  bool help = false;
  bool version = false;
};

// Options may stand anywhere; returns the problem, or an empty text.
std::string parseArguments(const std::vector<std::u32string>& arguments, Command& command) {
  for (const std::u32string& argument : arguments) {
    // Options are matched wherever they stand. A lone "-" is kept as a word, since the
    // unknown-option test needs more than one character.
    if (argument == U"--json")
      command.json = true;
    else if (argument == U"--help" || argument == U"-h")
      command.help = true;
    else if (argument == U"--version")
      command.version = true;
    else if (argument.starts_with(U"-") && argument.size() > 1)
      return "unknown option " + typed(argument);
    else
      command.words.push_back(argument);
  }
  // --help and --version skip all checks of the command, so "keyfit --help anything" still prints
  // the help.
  if (command.help || command.version)
    return "";
  if (command.words.empty())
    return "no command given";
  if (command.words[0] != U"profile" && command.words[0] != U"melody")
    return "unknown command " + typed(command.words[0]);
  // Exactly three words are needed, so "keyfit profile cellkeys_a" fails here.
  if (command.words.size() != 3)
    return typed(command.words[0]) + " takes a converter and a file";
  // The converter is checked here, which lets main look it up again without a test.
  if (!keyfit::findHandset(typed(command.words[1])))
    return "unknown converter " + typed(command.words[1]);
  return "";
}

// Writes the report in the form asked for; only that form is made, since either may be large.
template <typename Report>
int report(const Command& command, const Report& checked, std::string (*text)(const Report&),
           keyfit::Json (*json)(const Report&), bool wouldFail) {
  // Only the requested form is built, through the text or json function that is passed in.
  write(stdout, command.json ? keyfit::formatJson(json(checked)) : text(checked));
  // The exit status depends only on wouldFail, whichever form was written.
  return wouldFail ? kSomethingFails : kNothingFails;
}

int checkProfile(const Command& command, const keyfit::Handset& handset) {
  const std::u32string& path = command.words[2];
  keyfit::PhoneFile file = keyfit::readPhoneFile(path);
  // A phone file that cannot be read ends the run with the usage-error status, with no report.
  if (file.failure)
    return cannotRead("phone definition file", path, *file.failure, file.folder);
  keyfit::PhoneReport phone = keyfit::checkPhoneFile(handset, path, file);
  return report(command, phone, keyfit::phoneText, keyfit::phoneJson, phone.wouldFail());
}

int checkMelody(const Command& command, const keyfit::Handset& handset) {
  const std::u32string& path = command.words[2];
  frame::platform::FileContent content = frame::platform::readWholeFile(path);
  if (content.failure && isFileKind(*content.failure))
    return cannotRead("exchange file", path, *content.failure, frame::platform::isFolder(path));
  keyfit::MelodyReport melody;
  try {
    // Any other read failure is passed to frame::fail inside the try, so it takes the same path as
    // a job that cannot be parsed.
    if (content.failure)
      frame::fail(*content.failure);
    const frame::ExchangeJob job = frame::parseExchangeJob(content.bytes);
    // The phone definition file named by the job is read without a check here; checkMelody carries
    // any failure to read it into the report.
    melody = keyfit::checkMelody(handset, job, keyfit::readPhoneFile(job.definitionPath));
  } catch (const frame::RuntimeFailure& failure) {
    // An unreadable job still produces a report, holding the converter's failure in place of the
    // findings.
    melody = keyfit::unreadableJob(handset, failure.kind);
  }
  // explainJob runs on both paths, with the bytes as read.
  keyfit::explainJob(melody, content.bytes);
  // The exit status is 1 whenever the converter's answer is a failure.
  return report(command, melody, keyfit::melodyText, keyfit::melodyJson, melody.answer.has_value());
}

}  // namespace

int main(int argc, char** argv) {
  Command command;
  // The platform layer supplies the arguments as UTF-32 text.
  std::string problem = parseArguments(frame::platform::arguments(argc, argv), command);
  if (!problem.empty())
    return usageError(problem);
  if (command.help) {
    write(stdout, kHelp);
    return kNothingFails;
  }
  if (command.version) {
    write(stdout, "keyfit " + std::string(kProjectVersion) + "\n");
    return kNothingFails;
  }
  // parseArguments has already found this converter, so the lookup returns one here.
  const keyfit::Handset& handset = *keyfit::findHandset(typed(command.words[1]));
  // Any command other than "profile" is "melody", since parseArguments accepts only those two.
  return command.words[0] == U"profile" ? checkProfile(command, handset)
                                        : checkMelody(command, handset);
}
