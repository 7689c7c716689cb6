// What the bytes of an exchange file tell about a job that fails before its notes.
#include <climits>

#include "frame/exchange.h"
#include "frame/number.h"
#include "frame/shift_jis.h"
#include "frame/text.h"
#include "keyfit/job_items.h"
#include "keyfit/melody.h"
#include "keyfit/text_lists.h"

namespace keyfit {

namespace {

using frame::decimalText;

// Items 1 to 3 are the path, the note count and the tempo; note code i is item i + 4.
constexpr int64_t kCountItem = 2;
constexpr int64_t kFirstCodeItem = 4;

// A line of 0 means no line is known yet; explainJob later fills it in for exchange causes that
// name an item.
Cause exchangeCause(int64_t item, int64_t line, std::u32string problem) {
  Cause cause;
  cause.item = item;
  cause.line = line;
  cause.problem = std::move(problem);
  return cause;
}

// Also records the item's text decoded from Shift_JIS, so the report shows the value as the reader
// saw it.
Cause itemCause(int64_t item, const JobItem& at, std::u32string problem) {
  Cause cause = exchangeCause(item, at.line, std::move(problem));
  cause.value = frame::decodeShiftJis(at.bytes);
  return cause;
}

Cause endsBefore(int64_t item, std::u32string what) {
  return exchangeCause(item, 0,
                       U"the exchange file ends before item " + decimalText(item) + U", " + what);
}

// Only an overflow gets the range wording; any other failure kind is reported as not a whole
// number.
std::u32string codeProblem(int64_t code, frame::FailureKind kind) {
  return U"note code " + decimalText(code) +
         (kind == frame::FailureKind::kOverflow ? U" is outside -32768 to 32767"
                                                : U" is not a whole number");
}

// Gives the kind of a RuntimeFailure thrown by convert, or nullopt when it returns; other
// exceptions pass through.
template <typename Convert>
std::optional<frame::FailureKind> failureOf(Convert convert) {
  try {
    convert();
  } catch (const frame::RuntimeFailure& failure) {
    return failure.kind;
  }
  return std::nullopt;
}

// Codes 0 to noteCount are read, noteCount + 1 items. For a count of 2 the file needs 6 items; if
// it ends after item 5, item 6 (code 2) is reported. The first bad code stops the walk, and items
// after the last code are never looked at.
std::optional<Cause> noteCodeCause(JobItemCursor& items, int64_t noteCount) {
  for (int64_t code = 0; code <= noteCount; ++code) {
    const int64_t item = kFirstCodeItem + code;
    std::optional<JobItem> at = nextJobItem(items);
    if (!at)
      return endsBefore(item, U"note code " + decimalText(code) + U" (a note count of " +
                                  decimalText(noteCount) + U" takes " +
                                  decimalText(kFirstCodeItem + noteCount) +
                                  U" items: the path, the count, the tempo and note codes 0 to " +
                                  decimalText(noteCount) + U")");
    const std::u32string text = frame::decodeShiftJis(at->bytes);
    // A code is only checked to be a number inside the 16-bit range, as int16OrFail takes it.
    if (auto kind = failureOf([&] { frame::int16OrFail(text); }))
      return itemCause(item, *at, codeProblem(code, *kind));
  }
  return std::nullopt;
}

// The first item that the reader cannot take, read by the rules of frame::parseExchangeJob.
std::optional<Cause> failingItem(std::string_view bytes) {
  JobItemCursor items{bytes};
  // The path item only has to exist; its content is not checked here.
  if (!nextJobItem(items))
    return exchangeCause(1, 0, U"the exchange file is empty");
  std::optional<JobItem> count = nextJobItem(items);
  if (!count)
    return endsBefore(kCountItem, U"the note count");
  const std::u32string countText = frame::decodeShiftJis(count->bytes);
  int64_t noteCount = 0;
  // The count is read within the 32-bit range; a negative count passes this call and is rejected
  // just below.
  if (auto kind =
          failureOf([&] { noteCount = frame::wholeNumberOrFail(countText, INT32_MIN, INT32_MAX); }))
    return itemCause(kCountItem, *count,
                     *kind == frame::FailureKind::kOverflow
                         ? U"the note count is too large"
                         : U"the note count is not a whole number");
  if (noteCount < 0)
    return itemCause(kCountItem, *count, U"the note count is negative");
  // The tempo only has to be present; its value is not checked here.
  if (!nextJobItem(items))
    return endsBefore(kCountItem + 1, U"the tempo");
  return noteCodeCause(items, noteCount);
}

// An answer where a job should be: a converter has run on the file already.
std::optional<Cause> answerCause(std::string_view bytes) {
  std::optional<frame::AnswerRecord> record = frame::parseAnswerRecord(bytes);
  // A parsed record decides by its success flag; otherwise a start of "True (with its quote) then
  // CR or LF, or #FALSE#, still counts as an answer.
  const bool success =
      record ? record->success : bytes.starts_with("\"True\r") || bytes.starts_with("\"True\n");
  if (!record && !success && !bytes.starts_with("#FALSE#"))
    return std::nullopt;
  std::u32string what = success ? U"a success record" : U"a failure record";
  // A parsed failure record shows its text up to its first CR.
  if (record && !success)
    what += U" (" + shownText(record->text.substr(0, record->text.find(U'\r'))) + U")";
  // Item 0 because the cause concerns the whole file, not one item.
  return exchangeCause(0, 0,
                       U"this file holds an answer, not a job: " + what +
                           U"; a converter has answered in it already, so check the job before "
                           U"the converter runs");
}

// A byte-order mark, which the reader takes as part of the first item.
std::optional<Cause> markCause(std::string_view bytes) {
  JobItemCursor items{bytes};
  std::optional<JobItem> first = nextJobItem(items);
  if (bytes.starts_with("\xEF\xBB\xBF") && first)
    return itemCause(1, *first,
                     U"the file starts with a UTF-8 byte-order mark, so the first item is not "
                     U"the path meant: save the exchange file as Shift_JIS, without the mark");
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
    return exchangeCause(1, 1,
                         U"the file is UTF-16 (it starts with a byte-order mark), which the "
                         U"converters do not read: save the exchange file as Shift_JIS");
  return std::nullopt;
}

// Needs item of at least 1; explainJob only calls it so. Returns 0 when the file ends before that
// item.
int64_t lineOfItem(std::string_view bytes, int64_t item) {
  JobItemCursor items{bytes};
  std::optional<JobItem> at;
  for (int64_t i = 0; i < item; ++i)
    if (!(at = nextJobItem(items)))
      return 0;
  return at->line;
}

}  // namespace

void explainJob(MelodyReport& report, std::string_view jobBytes) {
  // When the job could not be read, the answer and mark checks come before the item walk; the
  // first cause found wins, and none may be found.
  if (!report.jobRead) {
    report.cause = answerCause(jobBytes);
    if (!report.cause)
      report.cause = markCause(jobBytes);
    if (!report.cause)
      report.cause = failingItem(jobBytes);
    return;
  }
  // A read job with no cause needs nothing more.
  if (!report.cause)
    return;
  // A mark in front of the path names a file that is not there: every value reads as missing.
  if (report.phoneFileFailure)
    if (std::optional<Cause> mark = markCause(jobBytes))
      report.cause = mark;
  // Fills in the line only for an exchange cause that names an item and has no line yet.
  if (report.cause->file == Cause::File::kExchange && report.cause->item > 0 &&
      report.cause->line == 0)
    report.cause->line = lineOfItem(jobBytes, report.cause->item);
}

}  // namespace keyfit
