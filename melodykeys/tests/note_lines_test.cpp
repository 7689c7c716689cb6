/*
 * Checks which job note each line of a converter's answer belongs to. One test runs every
 * converter's example phone.ini and job.txt through run, reads the note column back from the JSON
 * of runJson and compares it with the expected numbers. Another calls lineNotes directly for texts
 * too short to hold every note.
 */
#include "melodykeys/note_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "keyfit/json_reader.h"
#include "melodykeys/output.h"
#include "melodykeys/run.h"

namespace melodykeys {
namespace {

std::string readExample(const std::string& converter, const std::string& name) {
  // Binary mode keeps CR LF and Shift_JIS bytes exactly as the converter would read them.
  std::ifstream in(std::filesystem::path(EXAMPLES_DIR) / converter / name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The "note" of each line of the answer's JSON; 0 for null.
std::vector<int> noteColumn(const keyfit::Json& result) {
  std::vector<int> notes;
  for (const keyfit::Json& line :
       keyfit::findMember(*keyfit::findMember(result, "answer"), "lines")->items) {
    const keyfit::Json& note = *keyfit::findMember(line, "note");
    // A null note becomes 0, so the expected vectors can mark lines outside the job with 0; any
    // other note is parsed from the JSON number's text.
    notes.push_back(note.kind == keyfit::Json::Kind::kNull ? 0 : std::stoi(note.text));
  }
  return notes;
}

// Each example is a job of eight notes; the lines around them belong to none.
TEST(NoteLines, OfEveryConvertersExample) {
  const std::vector<int> eight = {1, 2, 3, 4, 5, 6, 7, 8};
  // Builds an expected column: the given lines before, the eight notes, then the lines after;
  // around({0, 0}, {}) gives {0, 0, 1, 2, 3, 4, 5, 6, 7, 8}.
  auto around = [&](std::vector<int> before, std::vector<int> after) {
    before.insert(before.end(), eight.begin(), eight.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
  };
  const std::pair<const char*, std::vector<int>> cases[] = {
      {"cellkeys_a", eight},
      {"cellkeys_b", eight},
      {"cellkeys_c", eight},
      {"cellkeys_d", eight},
      {"cellkeys_e", eight},
      {"phskeys_a", around({}, {0, 0, 0})},  // the middle text, the tempo setting
      {"phskeys_b", around({0, 0}, {})},     // the tempo header and its empty line
      {"phskeys_c", around({}, {0})},        // the tempo line
      {"phskeys_d", eight},
  };
  for (const auto& [converter, notes] : cases) {
    SCOPED_TRACE(converter);
    Request request;
    request.converter = converter;
    // kJob makes run read job.txt as an exchange file instead of detecting its format.
    request.format = InputFormat::kJob;
    MelodyRun result =
        run(request, readExample(converter, "phone.ini"), readExample(converter, "job.txt"));
    // ASSERT returns from the whole test, so one failed answer also skips the converters after it.
    ASSERT_TRUE(result.answer.ok);
    EXPECT_EQ(noteColumn(runJson(result)), notes);
  }
}

TEST(NoteLines, NoneWhenTheTextHasFewerLinesThanNotes) {
  using Notes = std::vector<std::optional<int64_t>>;
  // Each result has as many entries as the second argument. As in the examples above, phskeys_b's
  // extra line comes before the notes and phskeys_c's after them; with 2 lines for 3 notes,
  // cellkeys_a gives no line a note.
  EXPECT_EQ(lineNotes("phskeys_b", 3, 2), (Notes{std::nullopt, 1, 2}));
  EXPECT_EQ(lineNotes("phskeys_c", 3, 2), (Notes{1, 2, std::nullopt}));
  EXPECT_EQ(lineNotes("phskeys_b", 1, 0), (Notes{std::nullopt}));
  EXPECT_EQ(lineNotes("cellkeys_a", 2, 3), (Notes{std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace melodykeys
