#include "keyfit/melody.h"

#include <gtest/gtest.h>

#include "frame/profile.h"
#include "frame/shift_jis.h"
#include "frame/text.h"

namespace keyfit {
namespace {

// A phone file written here in UTF-8, stored as Shift_JIS.
PhoneFile phoneFile(std::string_view utf8) {
  return phoneFileOf(frame::encodeShiftJis(frame::decodeUtf8(utf8)));
}

frame::ExchangeJob job(std::u32string tempo, std::vector<int16_t> codes) {
  frame::ExchangeJob made;
  made.definitionPath = U"/keyfit-test/phone.ini";
  made.noteCount = static_cast<int32_t>(codes.size());
  made.tempo = std::move(tempo);
  made.noteCodes = {0};
  made.noteCodes.insert(made.noteCodes.end(), codes.begin(), codes.end());
  return made;
}

// Quarter notes c4 and d4, and a whole note c4.
constexpr int16_t kC4 = 471;
constexpr int16_t kD4 = 435;
constexpr int16_t kWholeC4 = 468;

std::u32string placeOf(const Cause& cause) {
  if (cause.file == Cause::File::kPhone)
    return std::u32string(cause.section) + U"/" + cause.key;
  return U"item " + frame::decimalText(cause.item);
}

// A run-time failure outside the notes is traced to the one value it comes from; of several
// that fail alike, to the one the converter reads first.
TEST(MelodyCause, NamesTheValueTheConverterFailsOn) {
  const std::string_view keys = "[音符]\r\nc44=[1]\r\nd44=[2]\r\nc41=[1]\r\n";
  const std::string scale =
      "[テンポ]\r\ntempolow=1\r\ntempohigh=16\r\n"
      "tempolow_length=0.05\r\ntempohigh_length=0.85\r\n";
  const std::string limit = "[音符最大数]\r\nnotemax=50\r\n";
  std::string steps = "[テンポ]\r\n";
  for (int i = 0; i < 10; ++i)
    steps += "tempostep(" + std::to_string(i) + ")=" + std::to_string(60 + 10 * i) + "\r\n";
  struct Case {
    const char* converter;
    std::string profile;
    std::u32string tempo;
    std::vector<int16_t> codes;
    std::u32string place;
    std::u32string problem;
  } cases[] = {
      {"cellkeys_a",
       std::string(keys),
       U"120",
       {kC4},
       U"音符最大数/notemax",
       U"missing, so it reads \"non\", which is not a number"},
      {"cellkeys_a",
       std::string(keys) + "[音符最大数]\r\nnotemax=40000\r\n",
       U"120",
       {kC4},
       U"音符最大数/notemax",
       U"outside -32768 to 32767"},
      {"cellkeys_a",
       std::string(keys) + limit,
       U"fast",
       {kC4},
       U"item 3",
       U"the tempo is not a number"},
      {"cellkeys_a", std::string(keys) + limit, U"0", {kC4}, U"item 3", U"the tempo is 0"},
      {"cellkeys_a",
       std::string(keys) + limit,
       U"120",
       {kWholeC4},
       U"item 0",
       U"no note of the melody has a length the tempo can time (half to dotted sixteenth)"},
      // Both fail with a type mismatch: cellkeys_a reads "notemax" before the tempo.
      {"cellkeys_a",
       std::string(keys),
       U"fast",
       {kC4},
       U"音符最大数/notemax",
       U"missing, so it reads \"non\", which is not a number"},
      // phskeys_a times the melody before it reads its tempo range.
      {"phskeys_a",
       std::string(keys) + "[テンポ]\r\ntempolow=x\r\n",
       U"fast",
       {kC4},
       U"item 3",
       U"the tempo is not a number"},
      {"phskeys_a",
       std::string(keys) + "[テンポ]\r\ntempolow=x\r\n",
       U"120",
       {kC4},
       U"テンポ/tempolow",
       U"not a number"},
      {"phskeys_b",
       std::string(keys) + limit + steps,
       U"40000",
       {kC4},
       U"item 3",
       U"the tempo is outside -32768 to 32767"},
      {"phskeys_d",
       std::string(keys) + limit,
       U"120",
       {kC4},
       U"テンポ/tempolow",
       U"missing, so it reads \"non\", which is not a number"},
      // phskeys_c writes its tempo line after the notes; the refused note hides the failure.
      {"phskeys_c",
       std::string(keys) + steps,
       U"fast",
       {476, kC4},
       U"item 3",
       U"the tempo is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.converter) + " " + c.profile + " " + frame::encodeUtf8(c.tempo));
    MelodyReport report =
        checkMelody(*findHandset(c.converter), job(c.tempo, c.codes), phoneFile(c.profile));
    ASSERT_TRUE(report.failure);
    ASSERT_TRUE(report.cause);
    EXPECT_EQ(placeOf(*report.cause), c.place);
    EXPECT_EQ(report.cause->problem, c.problem);
  }
}

TEST(MelodyCause, NoneForAFailureAtANote) {
  MelodyReport report =
      checkMelody(*findHandset("cellkeys_a"), job(U"120", {kC4, 399}),
                  phoneFile("[音符]\r\nc44=[1]\r\n[音符最大数]\r\nnotemax=9\r\n"));
  ASSERT_TRUE(report.answer);
  EXPECT_FALSE(report.cause);
}

// A value that is missing because of the file itself says so.
TEST(MelodyCause, AddsWhyTheFileHoldsNoValue) {
  const Handset& handset = *findHandset("cellkeys_a");
  PhoneFile unreadable;
  unreadable.failure = frame::FailureKind::kFileNotFound;
  EXPECT_EQ(checkMelody(handset, job(U"120", {kC4}), unreadable).cause->problem,
            U"missing, so it reads \"non\", which is not a number; the phone definition file "
            U"cannot be read (File not found), so every value reads as missing");

  PhoneFile utf8 = phoneFileOf(
      "[\xE9\x9F\xB3\xE7\xAC\xA6\xE6\x9C\x80\xE5\xA4\xA7\xE6\x95\xB0]\r\nnotemax=9\r\n");
  EXPECT_EQ(checkMelody(handset, job(U"120", {kC4}), utf8).cause->problem,
            U"missing, so it reads \"non\", which is not a number; the phone definition file "
            U"looks like UTF-8 without a byte-order mark, so its sections are not found: save it "
            U"as Shift_JIS, or add a UTF-8 byte-order mark");
}

}  // namespace
}  // namespace keyfit
