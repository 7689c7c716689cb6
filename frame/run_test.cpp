/*
 * Tests for the conversion frame: the finest-length check, the run-time failure message, the key
 * table built from a profile, and convertJob driving a probe step through forEachNote. Jobs come
 * from jobOf, whose codes start at index 1 so that note n reads noteCodes[n]. A note code splits
 * as pitch × 18 + length index, so 701 is pitch 38 with length index 17.
 */
#include "frame/run.h"

#include <gtest/gtest.h>

#include "tests/thrown_kind.h"

namespace frame {
namespace {

ExchangeJob jobOf(std::u32string tempo, std::vector<int16_t> codes) {
  ExchangeJob job;
  job.tempo = std::move(tempo);
  job.noteCount = static_cast<int32_t>(codes.size());
  // Index 0 is a placeholder, because forEachNote reads codes 1 to N only.
  job.noteCodes = {0};
  job.noteCodes.insert(job.noteCodes.end(), codes.begin(), codes.end());
  return job;
}

std::optional<FailureKind> finestLengthFailure(const ExchangeJob& job) {
  return thrownKind([&] { finestLengthCheck(job); });
}

// Code -5 splits into length index -5 by C++'s truncating remainder, which lies outside 1 to 8. A
// tempo that is not a number gives a type mismatch ahead of division by zero, even with no notes.
TEST(FinestLengthCheck, NeedsANoteOfLengthIndexOneToEightAndATempo) {
  // Pitch 26 with length index 0; adding k gives length index k, so kC4 + 3 is index 3 and kC4 +
  // 17 is index 17.
  constexpr int16_t kC4 = 26 * 18;
  struct Case {
    const char* name;
    std::u32string tempo;
    std::vector<int16_t> codes;
    std::optional<FailureKind> failure;
  } cases[] = {
      {"no notes", U"120", {}, FailureKind::kDivisionByZero},
      {"whole and 32nd only", U"120", {kC4, kC4 + 9, kC4}, FailureKind::kDivisionByZero},
      {"one quarter among them", U"120", {kC4, kC4 + 3, kC4 + 9}, std::nullopt},
      {"a dotted sixteenth rest", U"120", {8}, std::nullopt},
      {"length index 10 to 17", U"120", {kC4 + 10, kC4 + 17}, FailureKind::kDivisionByZero},
      {"negative codes count by remainder", U"120", {-1, -5}, FailureKind::kDivisionByZero},
      {"tempo 0", U"0", {kC4 + 3}, FailureKind::kDivisionByZero},
      {"tempo 0.0", U" 0.0 ", {kC4 + 3}, FailureKind::kDivisionByZero},
      {"negative tempo", U"-5", {kC4 + 3}, std::nullopt},
      {"tempo not a number", U"fast", {kC4 + 3}, FailureKind::kTypeMismatch},
      {"tempo not a number wins", U"fast", {}, FailureKind::kTypeMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(finestLengthFailure(jobOf(c.tempo, c.codes)), c.failure);
  }
}

TEST(RuntimeFailureMessage, EndsWithTheNoteNumberLine) {
  // With no note number the line ends right after the label.
  EXPECT_EQ(runtimeFailureMessage(failureDescription(FailureKind::kOverflow), std::nullopt),
            U"Overflow\r\n処理中音符番号：");
  EXPECT_EQ(runtimeFailureMessage(failureDescription(FailureKind::kSubscriptOutOfRange), 7),
            U"Subscript out of range\r\n処理中音符番号：7");
  // The limit is written as given, even when it is negative.
  EXPECT_EQ(noteLimitExceeded(-3, 1).message,
            U"音符数がオーバーしました（max -3音）\r\n処理中音符番号：1");
}

TEST(KeyTable, CellsHoldTheValuesOfTheirKeys) {
  // Keys in any case, keys that only resemble note keys, and a key twice: each cell shows what
  // looking its key up gives.
  const Profile profile = parseProfile(
      "[\x89\xb9\x95\x84]\r\nKYUFU1=[0]\r\nkyufu1=[x]\r\nc6s16F=[1]\r\nC632=[2]\r\n"
      "c3s4=[3]\r\ne5s4=[4]\r\nb5s4=[5]\r\nc616=[6]\r\nc6s=[7]\r\nkyufu64=[8]\r\n"
      "g3s8f=\x82\xa0\r\nc3=[9]\r\nc41 =[10]\r\nd4s2f=[11]\r\n[other]\r\nc42=[12]\r\n");
  // The second options show that the buffer length reaches profileText, that the suffix ends every
  // cell, and that names are dropped when keepsKeyNames is false.
  for (const KeyTableOptions& options :
       {KeyTableOptions{64, U"", true}, KeyTableOptions{3, U"|", false}}) {
    const KeyTable table = loadKeyTable(profile, options);
    for (int pitch = 0; pitch < kPitchCount; ++pitch) {
      for (int length = 0; length < kTaggedLengthCount; ++length) {
        const std::u32string name =
            std::u32string(pitchName(pitch)) + std::u32string(lengthTag(length));
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        const std::u32string expected =
            profileText(profile, U"音符", name, U"non", options.bufferLength) +
            std::u32string(options.keyTextSuffix);
        EXPECT_EQ(table.keyText(pitch, length), expected);
        EXPECT_EQ(table.keyName(pitch, length), options.keepsKeyNames ? name : U"");
      }
    }
  }
}

TEST(KeyTable, SplitsCodesAndGuardsItsBounds) {
  // With an empty profile every cell whose key is looked up falls back to "non".
  const KeyTable table = loadKeyTable(Profile(), {64, U"", false});
  EXPECT_EQ(table.noteName(0), U"kyufu");
  EXPECT_EQ(table.noteName(26), U"c4");
  EXPECT_EQ(table.noteName(38), U"c3");
  EXPECT_EQ(splitNoteCode(701).pitchIndex, 38);
  EXPECT_EQ(splitNoteCode(701).lengthIndex, 17);
  // -1 / 18 truncates to 0 and -1 % 18 is -1.
  EXPECT_EQ(splitNoteCode(-1).pitchIndex, 0);
  EXPECT_EQ(splitNoteCode(-1).lengthIndex, -1);
  // Length index 17 yields empty text where index 9 yields "non"; a negative length index or a
  // pitch outside 0 to 38 throws instead.
  EXPECT_EQ(table.keyText(38, 17), U"");
  EXPECT_EQ(table.keyText(38, 9), U"non");
  EXPECT_THROW(table.keyText(0, -1), RuntimeFailure);
  EXPECT_THROW(table.keyText(39, 0), RuntimeFailure);
  EXPECT_THROW(table.keyText(-1, 0), RuntimeFailure);
}

// A step for the frame's own sake: one line "n:key text" per note; code 1 is refused, code 2
// fails at run time, and a tempo "late" fails after the last note.
std::optional<ConversionFailure> probeStep(const StepInput& input, ResultText& text,
                                           RunState& state) {
  // A refusal returns out of the loop and fail throws out of it; forEachNote records the note
  // number in either case.
  std::optional<ConversionFailure> refusal = forEachNote(
      input.job, state, [&](int64_t n, NoteParts note) -> std::optional<ConversionFailure> {
        if (note.lengthIndex == 1)
          return noteOutOfRange(n);
        if (note.lengthIndex == 2)
          fail(FailureKind::kOverflow);
        text.append(U"n:");
        text.append(input.table.keyText(note.pitchIndex, note.lengthIndex));
        text.append(U"\r\n");
        return std::nullopt;
      });
  // Only a run that got past every note reaches this, so its note number is already N + 1.
  if (!refusal && input.job.tempo == U"late")
    fail(FailureKind::kDivisionByZero);
  return refusal;
}

// The division-by-zero text is replaced so the test can see convertJob use this converter's own
// description. The empty key list means the step reads no profile values.
constexpr Converter kProbe = {.programName = "probe",
                              .step = probeStep,
                              .keyTable = {64, U"", false},
                              .keys = {},
                              .divisionByZeroDescription = U"Out of time"};

TEST(ConvertJob, RunsTheStepWithTheKeyTableAndNamesWhereItFailed) {
  // Code 0 is pitch 0 with length index 0, the kyufu1 key, whose value [0] becomes each success
  // line's text.
  const Profile profile = parseProfile("[\x89\xB9\x95\x84]\r\nkyufu1=[0]\r\n");  // [音符]
  struct Case {
    const char* name;
    std::u32string tempo;
    std::vector<int16_t> codes;
    std::optional<std::u32string> message;
    std::optional<int64_t> noteNumber;
    std::string text;
  } cases[] = {
      {"success", U"120", {0, 0}, std::nullopt, 3, "n:[0]\r\nn:[0]\r\n"},
      {"empty melody", U"120", {}, std::nullopt, 1, ""},
      {"refusal", U"120", {0, 1}, U"音符範囲を超えています\r\n処理中音符番号：2", 2, ""},
      {"run-time failure", U"120", {0, 0, 2}, U"Overflow\r\n処理中音符番号：3", 3, ""},
      {"after the loop", U"late", {0}, U"Out of time\r\n処理中音符番号：2", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResultText text;
    ConversionOutcome outcome = convertJob(kProbe, jobOf(c.tempo, c.codes), profile, text);
    EXPECT_EQ(outcome.failureMessage, c.message);
    // Success leaves the note number at N + 1, so 3 for two notes and 1 for none.
    EXPECT_EQ(outcome.noteNumber, c.noteNumber);
    // After a failure the text is void, so it is compared only on success.
    if (outcome.succeeded()) {
      EXPECT_EQ(text.finish(), c.text);
    }
  }
}

}  // namespace
}  // namespace frame
