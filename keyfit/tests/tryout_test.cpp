#include "keyfit/tryout.h"

#include <gtest/gtest.h>

#include <random>

#include "frame/shift_jis.h"
#include "frame/text.h"

namespace keyfit {
namespace {

const std::u32string kPath = U"/keyfit-test/phone.ini";

Tryout tryoutOf(std::string_view converter, std::string_view profileUtf8) {
  return makeTryout(*findHandset(converter), kPath,
                    frame::parseProfile(frame::encodeShiftJis(frame::decodeUtf8(profileUtf8))));
}

constexpr int16_t code(int pitch, int length) { return static_cast<int16_t>(pitch * 18 + length); }

std::vector<int64_t> notesOf(const RefusalScan& scan) {
  std::vector<int64_t> notes;
  for (const Refusal& refusal : scan.refusals)
    notes.push_back(refusal.note);
  return notes;
}

// Keys for two pitches in three of every four, with a "non" here and there; every value any
// converter converts to a number is one.
std::string gappedProfile() {
  std::string text = "[音符]\r\n";
  for (size_t i = 0; i < noteKeyNames().size(); ++i) {
    if (i % 4 == 3)
      continue;
    text += frame::encodeUtf8(noteKeyNames()[i]) + (i % 9 == 0 ? "=non" : "=[1] [#2]") + "\r\n";
  }
  text += "[音符最大数]\r\nnotemax=30000\r\n[テンポ]\r\ntempolow=1\r\ntempohigh=16\r\n";
  text += "tempolow_length=0.05\r\ntempohigh_length=0.85\r\n";
  for (int i = 0; i < 10; ++i)
    text += "tempostep(" + std::to_string(i) + ")=" + std::to_string(60 + 12 * i) + "\r\n";
  return text;
}

// A half rest, which gappedProfile() holds a key for.
constexpr int16_t kAcceptedNote = code(0, 1);

// Every refusal the scan lists is where the converter itself stops once the refused notes
// before it are played as a note it accepts; with all of them replaced the melody converts.
TEST(Tryout, EveryListedRefusalIsWhereTheConverterStops) {
  std::mt19937 random(7);
  std::vector<int16_t> melody;
  for (int i = 0; i < 300; ++i)
    melody.push_back(static_cast<int16_t>(random() % 702));
  melody.insert(melody.begin() + 100, {720, -1, code(20, 12)});

  for (const Handset& handset : handsets()) {
    std::string_view name = handset.converter->programName;
    SCOPED_TRACE(name);
    Tryout tryout = tryoutOf(name, gappedProfile());
    RefusalScan scan = findRefusals(tryout, melody, false);
    EXPECT_GE(scan.refusals.size(), 2u);
    EXPECT_TRUE(scan.unchecked.empty());
    std::vector<int16_t> played = melody;
    for (const Refusal& refusal : scan.refusals) {
      Outcome outcome =
          runStep(tryout, makeJob(kPath, std::u32string(kTrialTempo), played), tryout.notesOnly);
      ASSERT_FALSE(outcome.passed);
      EXPECT_EQ(outcome.noteNumber, refusal.note);
      EXPECT_EQ(firstLine(outcome.message), refusal.reason);
      played[refusal.note - 1] = kAcceptedNote;
    }
    EXPECT_TRUE(
        runStep(tryout, makeJob(kPath, std::u32string(kTrialTempo), played), tryout.notesOnly)
            .passed);
  }
}

TEST(Tryout, FindsRefusalsPastTheHighestNoteLimit) {
  Tryout tryout = tryoutOf("phskeys_b", "[音符]\r\nc44=[1]\r\n[音符最大数]\r\nnotemax=5\r\n");
  std::vector<int16_t> melody(kLiftedNoteLimit + 10, code(26, 3));
  melody[kLiftedNoteLimit + 2] = code(24, 3);
  melody[kLiftedNoteLimit + 5] = code(24, 3);
  RefusalScan scan = findRefusals(tryout, melody, false);
  EXPECT_EQ(notesOf(scan), (std::vector<int64_t>{kLiftedNoteLimit + 3, kLiftedNoteLimit + 6}));
  EXPECT_TRUE(scan.unchecked.empty());
}

TEST(Tryout, TimesNotesTheFinestLengthCheckCannotTime) {
  // Whole notes alone fail the finest-length check: once the quarter note is refused, the
  // rest of the melody runs with a timing note behind it, whether the file has a key for that
  // note or not, or no key at all.
  const std::vector<int16_t> melody = {code(26, 0), code(24, 3), code(22, 0), code(21, 0)};
  struct Case {
    const char* profile;
    std::vector<int64_t> refused;
  } cases[] = {
      {"[音符]\r\nc41=[1]\r\ne41=[3]\r\nkyufu4=[0]\r\n", {2, 4}},
      {"[音符]\r\nc41=[1]\r\ne41=[3]\r\n", {2, 4}},
      {"", {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    Tryout tryout = tryoutOf("cellkeys_a", c.profile);
    RefusalScan scan = findRefusals(tryout, melody, false);
    EXPECT_EQ(notesOf(scan), c.refused);
    EXPECT_TRUE(scan.unchecked.empty());
  }
}

TEST(Tryout, StopsAtTheFirstRefusalWhenAsked) {
  Tryout tryout = tryoutOf("cellkeys_b", "[音符]\r\nc44=[1]\r\n");
  RefusalScan scan = findRefusals(tryout, {code(26, 3), code(24, 3), code(22, 3)}, true);
  EXPECT_EQ(notesOf(scan), (std::vector<int64_t>{2}));
}

}  // namespace
}  // namespace keyfit
