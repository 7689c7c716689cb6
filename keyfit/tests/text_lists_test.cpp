/*
 * Checks the report helpers against fixed strings: tempos rounded to three decimals with carries,
 * sign and blanks; note ranges; lists cut after kShownItems with a count of the rest; and escaping
 * and cutting of shown text.
 */
#include "keyfit/text_lists.h"

#include <gtest/gtest.h>

#include "frame/shift_jis.h"
#include "frame/text.h"

namespace keyfit {
namespace {

TEST(TextLists, TempoWithAtMostThreeDecimals) {
  // "99.9996" carries through every digit to "100.000", whose zeros are dropped; "-0.0004" rounds
  // to zero and loses its sign.
  const std::pair<std::u32string, std::u32string> cases[] = {
      {U"120", U"120"},        {U"112.5", U"112.5"},       {U"133.333333333333", U"133.333"},
      {U"42.8575", U"42.858"}, {U"99.9996", U"100"},       {U"0.0004", U"0"},
      {U"-0.0004", U"0"},      {U"-12.34567", U"-12.346"}, {U" 45.10001 ", U"45.1"},
      {U".12345", U"0.123"},   {U"fast", U"fast"},         {U"", U""},
  };
  for (const auto& [tempo, shown] : cases) {
    SCOPED_TRACE(frame::encodeUtf8(tempo));
    EXPECT_EQ(tempoText(tempo), shown);
  }
}

TEST(TextLists, NotesAsRangesCutAfterTwenty) {
  EXPECT_EQ(noteList({5}), U"note 5");
  EXPECT_EQ(noteList({5, 7, 8, 9}), U"notes 5, 7-9");
  std::vector<int64_t> notes;
  // Thirty odd notes from 1 to 59 plus 62 give 31 notes with no two adjacent, so 31 ranges: 20 are
  // shown, up to 39, and 11 are counted.
  for (int64_t n = 1; n <= 60; n += 2)
    notes.push_back(n);
  notes.push_back(62);
  EXPECT_EQ(noteList(notes),
            U"notes 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, "
            U"and 11 more");
}

TEST(TextLists, ListsCutAfterTwenty) {
  std::vector<std::u32string> names;
  std::u32string joined;
  std::u32string lines;
  // Twenty-five names, of which the expected strings hold only the first 20.
  for (int i = 1; i <= 25; ++i) {
    names.push_back(frame::decimalText(i));
    if (i <= 20) {
      joined += (i > 1 ? U", " : U"") + names.back();
      lines += names.back() + U"\n";
    }
  }
  EXPECT_EQ(joinedNames(names), joined + U", and 5 more");
  auto line = [](const std::u32string& name) { return name + U"\n"; };
  EXPECT_EQ(shownLines(names, line, U"lines"), lines + U"  ... and 5 more lines\n");
  names.resize(20);
  EXPECT_EQ(joinedNames(names), joined);
  EXPECT_EQ(shownLines(names, line, U"lines"), lines);
}

TEST(TextLists, ShowsControlsAndStrayBytesAndCutsLongText) {
  EXPECT_EQ(shownText(U"a\tb\x1B[0m\x7F"), U"a\tb\\x1B[0m\\x7F");
  // Characters the decoder leaves as stray bytes come out as escapes, while the characters between
  // them stay as decoded.
  EXPECT_EQ(shownText(frame::decodeShiftJis("\xEF\xBB\xBF\x81")), U"\\xEFｻｿ\\x81");
  // A limit of 5 keeps five characters and appends "...".
  EXPECT_EQ(shownText(std::u32string(100, U'z'), 5), U"zzzzz...");
}

}  // namespace
}  // namespace keyfit
