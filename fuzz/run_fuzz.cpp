// A whole run of one converter (FUZZ_CONVERTER) on a fuzzed phone definition file and a fuzzed
// exchange file. The input is the phone definition file, a line "=== job", then the exchange
// file, in which "@DIR@" stands for the run's folder.
//
// Invariant:
// - the run ends with status 0 and the exchange file holds exactly one of the two answers:
//   '"True' CR LF '"' CR LF '"' result '"' CR LF, or '#FALSE#' CR LF '"' message '"' CR LF;
// - a failure message ends with the line "処理中音符番号：" followed by digits or nothing; a
//   number there lies between 1 and N + 1, and there is none when the job could not be read;
// - the answer is the one that a conversion in memory gives (the job parsed, the profile made
//   from the input's bytes, convertJob): a success only when reading the job and converting
//   succeeded, with the note number then N + 1; otherwise the failure of the first step that
//   failed, with the note number where it failed.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "cellular/converters.h"
#include "frame/exchange.h"
#include "frame/failure.h"
#include "frame/profile.h"
#include "frame/run.h"
#include "frame/shift_jis.h"
#include "fuzz/invariant.h"
#include "phs/converters.h"

namespace {

const frame::Converter& converter = FUZZ_CONVERTER;

constexpr std::string_view kJobLine = "\n=== job\n";

std::string makeBaseFolder() {
  std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  folder += "/run_fuzz.XXXXXX";
  require(mkdtemp(folder.data()) != nullptr, "a temporary folder");
  return folder;
}

const std::string& baseFolder() {
  // Kept to the end of the program for the clean-up at exit.
  static const std::string* base = [] {
    auto* made = new std::string(makeBaseFolder());
    std::atexit([] { std::filesystem::remove_all(baseFolder()); });
    return made;
  }();
  return *base;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string replaced;
  for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from)) {
    replaced.append(text.substr(0, at)).append(to);
    text.remove_prefix(at + from.size());
  }
  return replaced.append(text);
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  require(file.good(), "the input's files are written");
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The phone definition file a job names, from the input's bytes: the run's folder holds
// "phone.ini" (when the input has one) and "job.txt"; any other name is a missing file. Only
// ASCII names match them, which are the same bytes in Shift_JIS and in UTF-8.
frame::Profile profileNamed(const std::u32string& definitionPath, const std::string& folder,
                            std::optional<std::string_view> phone, std::string_view jobBytes) {
  std::string path = frame::encodeShiftJis(definitionPath);
  path = path.substr(0, path.find('\0'));  // the system reads a name up to its first NUL
  if (phone && path == folder + "/phone.ini")
    return frame::parseProfile(*phone);
  if (path == folder + "/job.txt")
    return frame::parseProfile(jobBytes);
  return frame::Profile();
}

// The answer of a conversion in memory: the job parsed, the profile made from the input's
// bytes, convertJob, the record formatted.
std::string answerInMemory(std::string_view jobBytes, const std::string& folder,
                           std::optional<std::string_view> phone) {
  frame::ExchangeJob job;
  try {
    job = frame::parseExchangeJob(jobBytes);
  } catch (const frame::RuntimeFailure& failure) {
    return frame::formatFailureRecord(frame::runtimeFailureMessage(
        frame::failureDescription(converter, failure.kind), std::nullopt));
  }
  frame::ResultText text;
  frame::ConversionOutcome outcome = frame::convertJob(
      converter, job, profileNamed(job.definitionPath, folder, phone, jobBytes), text);
  if (!outcome.succeeded())
    return frame::formatFailureRecord(*outcome.failureMessage);
  require(outcome.noteNumber == job.noteCount + int64_t{1}, "note number N + 1 after the loop");
  return frame::formatSuccessRecord(text.finish());
}

void requireNoteNumberLine(std::string_view message, std::optional<int64_t> noteCount) {
  size_t lineBreak = message.rfind("\r\n");
  std::string_view line =
      lineBreak == std::string_view::npos ? message : message.substr(lineBreak + 2);
  std::string head = frame::encodeShiftJis(U"処理中音符番号：");
  require(line.starts_with(head), "the message ends with the note-number line");
  std::string_view digits = line.substr(head.size());
  require(digits.find_first_not_of("0123456789") == std::string_view::npos, "digits or nothing");
  if (digits.empty())
    return;
  require(noteCount.has_value(), "no note number before the job is read");
  require(digits.size() <= 11, "a note number of at most N + 1");
  int64_t number = std::stoll(std::string(digits));
  require(number >= 1 && number <= *noteCount + 1, "a note number from 1 to N + 1");
}

void requireAnswerForm(std::string_view answer, std::optional<int64_t> noteCount) {
  constexpr std::string_view kSuccess = "\"True\r\n\"\r\n\"";
  constexpr std::string_view kFailure = "#FALSE#\r\n\"";
  constexpr std::string_view kEnd = "\"\r\n";
  bool success = answer.starts_with(kSuccess) && answer.size() >= kSuccess.size() + kEnd.size();
  bool failure = answer.starts_with(kFailure) && answer.size() >= kFailure.size() + kEnd.size();
  require(success || failure, "the file holds one of the two answers");
  require(answer.ends_with(kEnd), "the answer ends with a quote and CR LF");
  if (failure) {
    size_t length = answer.size() - kFailure.size() - kEnd.size();
    requireNoteNumberLine(answer.substr(kFailure.size(), length), noteCount);
  }
}

// The job as read, when it can be read and names no file outside `folder` (the fuzzer must not
// read whatever a path may name, such as /dev/zero).
struct JobCheck {
  bool staysInside = true;
  std::optional<int64_t> noteCount;
};
JobCheck checkJob(std::string_view jobBytes, const std::string& folder) {
  JobCheck check;
  try {
    frame::ExchangeJob job = frame::parseExchangeJob(jobBytes);
    std::string path = frame::encodeShiftJis(job.definitionPath);
    check.staysInside =
        path.starts_with(folder + "/") && path.find('/', folder.size() + 1) == std::string::npos;
    check.noteCount = job.noteCount;
  } catch (const frame::RuntimeFailure&) {
  }
  return check;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find(kJobLine);
  std::string_view phone = split == std::string_view::npos ? "" : input.substr(0, split);
  std::string_view job =
      split == std::string_view::npos ? input : input.substr(split + kJobLine.size());

  const std::string folder = baseFolder() + "/run";
  std::string jobBytes = replaceAll(job, "@DIR@", folder);
  JobCheck check = checkJob(jobBytes, folder);
  if (!check.staysInside)
    return 0;
  std::filesystem::create_directory(folder);
  std::optional<std::string_view> phoneBytes;
  if (split != std::string_view::npos) {
    phoneBytes = phone;
    writeFile(folder + "/phone.ini", phone);
  }
  writeFile(folder + "/job.txt", jobBytes);

  std::string expected = answerInMemory(jobBytes, folder, phoneBytes);
  int status = frame::runConverter(frame::decodeShiftJis(folder + "/job.txt"), converter);
  std::string answer = readFile(folder + "/job.txt");
  auto entries = std::distance(std::filesystem::directory_iterator(folder), {});
  std::filesystem::remove_all(folder);

  require(entries == (split == std::string_view::npos ? 1 : 2), "no file left beside the answer");

  require(status == 0, "the run ends with status 0");
  requireAnswerForm(answer, check.noteCount);
  require(answer == expected, "the answer of the steps called one by one");
  return 0;
}
