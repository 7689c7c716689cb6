/*
 * Tests the web page's side of melodykeys. readPageRequest turns the page's JSON into a Request
 * plus problem messages, and pageResult builds the whole JSON answer from that request, a phone
 * file and the melody bytes. kPhone is a small cellkeys_a phone file in Shift_JIS that every test
 * here uses. run is also called directly to check how pasted text behind a UTF-8 byte-order mark
 * is recognised.
 */
#include "melodykeys/page.h"

#include <gtest/gtest.h>

#include "frame/shift_jis.h"
#include "frame/text.h"

namespace melodykeys {
namespace {

// cellkeys_a with keys for c4 and d4 quarters and an eighth rest.
const std::string kPhone = frame::encodeShiftJis(
    U"[音符]\r\nmove_btn=[*]\r\nkyufu8=[0]\r\nc44=[1]\r\nd44=[2]\r\n[音符最大数]\r\nnotemax="
    U"100\r\n");

// Only the converter is set; every other member keeps the Request default.
Request requestFor(std::string converter) {
  Request request;
  request.converter = std::move(converter);
  return request;
}

TEST(PageRequest, ReadsEveryMember) {
  // The "unknown" member is expected to raise no problem, so unknown members are ignored;
  // phoneName lands in phonePath as UTF-32 text.
  PageRequest read = readPageRequest(
      R"({"converter": "phskeys_b", "format": "midi", "transpose": -12, "approximate": true,
          "tempo": 90, "track": 2, "phoneName": "電話.ini", "melodyName": "song.mid",
          "unknown": [1]})");
  EXPECT_EQ(read.problems, std::vector<std::string>{});
  const Request& request = read.request;
  EXPECT_EQ(request.converter, "phskeys_b");
  EXPECT_EQ(request.format, InputFormat::kMidi);
  EXPECT_EQ(request.transpose, -12);
  // A numeric transpose leaves transposeAuto false; only "auto" sets it, as the next test shows.
  EXPECT_FALSE(request.transposeAuto);
  EXPECT_TRUE(request.approximate);
  EXPECT_EQ(request.tempo, 90);
  EXPECT_EQ(request.track, 2);
  EXPECT_EQ(request.phonePath, U"電話.ini");
  EXPECT_EQ(request.melodyName, "song.mid");
}

TEST(PageRequest, NullOrMissingMembersKeepTheirDefaults) {
  // A null tempo or track counts as missing: tempo stays empty, track 0, format kAuto and
  // phonePath "phone.ini".
  PageRequest read = readPageRequest(
      R"({"converter": "cellkeys_a", "transpose": "auto", "tempo": null, "track": null})");
  EXPECT_EQ(read.problems, std::vector<std::string>{});
  EXPECT_TRUE(read.request.transposeAuto);
  EXPECT_EQ(read.request.format, InputFormat::kAuto);
  EXPECT_EQ(read.request.tempo, std::nullopt);
  EXPECT_EQ(read.request.track, 0);
  EXPECT_EQ(read.request.phonePath, U"phone.ini");
}

TEST(PageRequest, NamesMembersOfTheWrongKind) {
  // Each JSON has one bad member, and the single problem must name it. Numbers out of range (1001
  // semitones, tempo 0, track -1) and a fraction (1.5) count as unusable just like a wrong type.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"transpose": "up"})", "transpose"}, {R"({"transpose": 1.5})", "transpose"},
      {R"({"transpose": 1001})", "transpose"}, {R"({"tempo": 0})", "tempo"},
      {R"({"format": "wav"})", "format"},      {R"({"approximate": 1})", "approximate"},
      {R"({"converter": 3})", "converter"},    {R"({"track": -1})", "track"},
  };
  for (const auto& [json, member] : cases) {
    SCOPED_TRACE(json);
    EXPECT_EQ(
        readPageRequest(json).problems,
        std::vector<std::string>{"the request's \"" + std::string(member) + "\" is not usable"});
  }
  // A top level that is not an object gives one problem of its own instead of per-member ones.
  EXPECT_EQ(readPageRequest("[1]").problems,
            std::vector<std::string>{"the request is not a JSON object"});
}

// The contract of web/README.md, whole: the job, the answer with the note of every line, and
// keyfit's report.
TEST(PageResult, ConvertsAMelody) {
  // The RTTTL header's o=4 and b=90 give c4 and d4 quarters around an eighth rest and a job tempo
  // of 90. The job numbers the notes from 1 in melody order, and each answer line carries the note
  // it keys, so the page can match lines with notes.
  EXPECT_EQ(pageResult(R"({"converter": "cellkeys_a", "melodyName": "song.rtttl"})", kPhone,
                       "song:d=4,o=4,b=90:c,8p,d"),
            R"({
  "converter": "cellkeys_a",
  "errors": [],
  "warnings": [],
  "job": {
    "tempo": 90,
    "transpose": 0,
    "notes": [
      {"note": 1, "code": 471, "name": "c4", "length": "4"},
      {"note": 2, "code": 5, "name": "kyufu", "length": "8"},
      {"note": 3, "code": 435, "name": "d4", "length": "4"}
    ],
    "exchangeFile": "InBob25lLmluaSINCjMNCjkwDQowDQo0NzENCjUNCjQzNQ0K"
  },
  "answer": {
    "ok": true,
    "lines": [
      {"text": " 1= [1]", "note": 1},
      {"text": " 3= [0]", "note": 2},
      {"text": " 4= [2]", "note": 3}
    ],
    "message": null,
    "failedNote": null,
    "answerFile": "IlRydWUNCiINCiIgMT0gWzFdDQogMz0gWzBdDQogND0gWzJdDQoiDQo="
  },
  "report": {"converter": "cellkeys_a", "phoneFile": "phone.ini", "notes": 3, "answer": null, "failure": null, "cause": null, "refusals": [], "unchecked": [], "typedAsNon": [], "limit": null, "transpose": 0}
}
)");
}

// A melody file's errors, or a request's problems, and nothing else.
std::string errorsOnly(std::string_view converter, std::string_view error) {
  // The converter is passed already as JSON text (quoted, or null). The expected output holds one
  // error object, empty warnings and nothing else: no job, answer or report.
  return "{\n  \"converter\": " + std::string(converter) + ",\n  \"errors\": [\n    " +
         std::string(error) + "\n  ],\n  \"warnings\": []\n}\n";
}

TEST(PageResult, GivesOnlyErrorsForAMelodyThatMakesNoJob) {
  EXPECT_EQ(
      pageResult(R"({"converter": "cellkeys_a", "format": "mml"})", kPhone, "c d\nc5 e"),
      errorsOnly(R"("cellkeys_a")",
                 R"({"line": 2, "column": 2, "message": "expected a length after \"c\": 1, 2, )"
                 R"(4, 8, 16, 32 or 64 (triplets 3, 6, 12, 24, 48), found \"5\""})"));
  // A MIDI file cut short: the place is a byte offset.
  constexpr char kCut[] =
      "MThd\0\0\0\6\0\0\0\1\0\x60"
      "MTrk\0\0\0\x10\0\x90\x3C";
  // sizeof - 1 drops only the literal's final NUL and keeps the embedded zero bytes, which a const
  // char* constructor would stop at.
  const std::string cut(kCut, sizeof kCut - 1);
  EXPECT_EQ(pageResult(R"({"converter": "cellkeys_a"})", kPhone, cut),
            errorsOnly(R"("cellkeys_a")",
                       R"js({"line": null, "column": null, "message": "byte 14: track 1 of )js"
                       R"js(16 bytes runs past the end of the file (3 bytes left)"})js"));
  // A request problem also yields only errors, and the converter is then reported as null.
  EXPECT_EQ(pageResult(R"({"converter": "cellkeys_x", "tempo": "fast"})", kPhone, "c"),
            errorsOnly("null", R"({"line": null, "column": null, "message": "the request's )"
                               R"(\"tempo\" is not usable"})"));
}

// Pasted text arrives as UTF-8 behind a byte-order mark: an exchange file is read as the
// converter reads its Shift_JIS bytes, and a melody as it is.
TEST(PageResult, RecognisesPastedExchangeFilesAndMelodies) {
  // The UTF-8 byte-order mark, which pasted text arrives behind.
  const std::string mark = "\xEF\xBB\xBF";
  const std::string job = frame::encodeUtf8(U"\"電話.ini\"\n1\n120\n0\n471\n");
  MelodyRun asJob = run(requestFor("cellkeys_a"), kPhone, mark + job);
  EXPECT_EQ(asJob.format, InputFormat::kJob);
  // The exchange file kept is the pasted text without the mark, re-encoded to Shift_JIS as the
  // converter expects.
  EXPECT_EQ(asJob.exchangeFile, frame::encodeShiftJis(frame::decodeUtf8(job)));
  EXPECT_EQ(asJob.job.definitionPath, U"電話.ini");
  EXPECT_TRUE(asJob.answer.ok);
  // A job the converter cannot read is still one: the converter fails on it.
  MelodyRun broken = run(requestFor("cellkeys_a"), kPhone, " \"phone.ini\"\r\neight\r\n");
  EXPECT_EQ(broken.format, InputFormat::kJob);
  EXPECT_EQ(broken.jobFailure, frame::FailureKind::kTypeMismatch);
  EXPECT_EQ(broken.answer.message, U"Type mismatch\r\n処理中音符番号：");
  const std::pair<std::string, InputFormat> melodies[] = {
      {"t:d=4,o=4,b=90:c", InputFormat::kRtttl},
      {"t90 c", InputFormat::kMml},
  };
  for (const auto& [melody, format] : melodies) {
    SCOPED_TRACE(melody);
    MelodyRun asMelody = run(requestFor("cellkeys_a"), kPhone, mark + melody);
    EXPECT_EQ(asMelody.format, format);
    // RTTTL and MML give the same codes and tempo, so the detected format changes only how the
    // text is read.
    EXPECT_EQ(asMelody.job.noteCodes, (std::vector<int16_t>{0, 471}));
    EXPECT_EQ(asMelody.job.tempo, U"90");
  }
}

}  // namespace
}  // namespace melodykeys
