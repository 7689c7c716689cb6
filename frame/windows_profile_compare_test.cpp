// Our profile reader against the system's profile service (GetPrivateProfileStringA): the
// same files, names, defaults and buffer sizes must give the same bytes.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/profile.h"
#include "frame/shift_jis.h"
#include "frame/text.h"

namespace frame {
namespace {

namespace fs = std::filesystem;

// The source text is UTF-8, while both the fixtures and the system's ANSI calls need Shift_JIS
// bytes. This turns one into the other.
std::string sjis(std::string_view utf8) { return encodeShiftJis(decodeUtf8(utf8)); }

// Writes each byte as two upper-case hex digits and a blank, so a failing comparison shows the
// exact bytes, including NUL and undecodable ones.
std::string hex(std::string_view bytes) {
  std::string text;
  for (char byte : bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    auto value = static_cast<unsigned char>(byte);
    text += kDigits[value >> 4];
    text += kDigits[value & 0xF];
    text += ' ';
  }
  return text;
}

struct Query {
  std::string section;  // UTF-8
  std::string key;
  // The default "non" differs from an empty value, so a missing key and an empty one give
  // different answers.
  std::string defaultText = "non";
};

struct Fixture {
  std::string name;
  std::string bytes;  // the file, as on disk
  std::vector<Query> queries;
};

// A folder of its own for the fixtures; a fresh file name for every fixture, since the
// system's service may keep what it has read.
class ProfileCompare : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
    folder_ = fs::path(temp) / (L"profile_compare_" + std::to_wstring(GetCurrentProcessId()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path write(const std::string& bytes, const std::wstring& subfolder = L"") {
    // The counter gives every fixture a new name, so the system's service never answers from a
    // file it has already read.
    fs::path path = folder_ / subfolder / (L"fixture" + std::to_wstring(++files_) + L".ini");
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Section, key and default are decoded from UTF-8, and the answer is encoded back to Shift_JIS,
  // so that both readers are compared as bytes.
  static std::string ours(const fs::path& path, const Query& q, int bufferLength) {
    return encodeShiftJis(profileText(readProfile(path.u32string()), decodeUtf8(q.section),
                                      decodeUtf8(q.key), decodeUtf8(q.defaultText), bufferLength));
  }

  static std::string theirs(const fs::path& path, const Query& q, int bufferLength) {
    // The buffer starts full of blanks. The answer is cut at the first NUL, the terminator
    // GetPrivateProfileStringA writes, so bytes past the answer are ignored.
    std::string buffer(static_cast<size_t>(bufferLength), ' ');
    GetPrivateProfileStringA(
        sjis(q.section).c_str(), sjis(q.key).c_str(), sjis(q.defaultText).c_str(), buffer.data(),
        static_cast<DWORD>(bufferLength), encodeShiftJis(path.u32string()).c_str());
    return buffer.substr(0, buffer.find('\0'));
  }

  void compare(const fs::path& path, const std::vector<Query>& queries) {
    for (const Query& q : queries) {
      // With 64 the answer is cut at 63 bytes plus the terminator; with 1024, most values fit
      // whole. Both sizes are compared for every query.
      for (int bufferLength : {64, 1024}) {
        SCOPED_TRACE("[" + q.section + "] " + q.key + " default \"" + q.defaultText +
                     "\", buffer " + std::to_string(bufferLength));
        std::string expected = theirs(path, q, bufferLength);
        std::string actual = ours(path, q, bufferLength);
        EXPECT_EQ(actual, expected) << "ours:   " << hex(actual) << "\nsystem: " << hex(expected);
      }
    }
  }

  void compare(const std::vector<Fixture>& fixtures) {
    for (const Fixture& fixture : fixtures) {
      SCOPED_TRACE(fixture.name);
      compare(write(fixture.bytes), fixture.queries);
    }
  }

  fs::path folder_;
  // The count is static, so names never repeat within a run, even across tests that share the same
  // folder name.
  static inline int files_ = 0;  // across tests
};

// Each fixture checks one rule with queries that should and should not hit: letter case of names,
// blanks around names and values, empty values, lines without "=", comment-like lines, repeats,
// "=" inside values, odd section lines, and keys before any section.
TEST_F(ProfileCompare, NamesBlanksAndLines) {
  compare({
      {"letter case",
       sjis("[Sect]\r\nKey=1\r\nC4S16=2\r\n[音符]\r\nmove_BTN=3\r\n"),
       {{"sect", "key"}, {"SECT", "KEY"}, {"Sect", "c4s16"}, {"音符", "MOVE_btn"}}},
      {"blanks and tabs around names and values",
       sjis("  [ 音符 ]  \r\n \t c416f \t= \t[1] \t\r\nin side = a  b \r\n[\tt\t]\r\nk=v\r\n"),
       {{"音符", "c416f"}, {"音符", "in side"}, {"音符", "inside"}, {"t", "k"}}},
      {"empty values",
       sjis("[s]\r\nempty=\r\nblank=   \r\ntab=\t\r\n"),
       {{"s", "empty"}, {"s", "blank"}, {"s", "tab"}, {"s", "empty", ""}}},
      {"lines without an equals sign",
       sjis("[s]\r\nlonely\r\nlater\r\nlater=2\r\n=nameless\r\n"),
       {{"s", "lonely"}, {"s", ""}}},
      {"comment-like lines",
       sjis("[s]\r\n;k=1\r\n#k=2\r\n//k=3\r\nk=4 ; not a comment\r\n;[t]\r\nj=5\r\n"),
       {{"s", ";k"}, {"s", "#k"}, {"s", "//k"}, {"s", "k"}, {"s", "j"}, {";[t]", "j"}}},
      {"repeated keys and sections",
       sjis("[a]\r\nk=1\r\nk=2\r\n[b]\r\nk=3\r\n[A]\r\nk=4\r\nj=5\r\n[b]\r\nm=6\r\n"),
       {{"a", "k"}, {"a", "j"}, {"b", "k"}, {"b", "m"}}},
      {"an equals sign in the value",
       sjis("[s]\r\neq=a=b\r\neq2 = = c\r\n"),
       {{"s", "eq"}, {"s", "eq2"}}},
      {"section lines",
       sjis("k=before\r\n[a]b]\r\nk=1\r\n[open\r\nk=2\r\n[c] trailing\r\nk=3\r\n[]\r\nk=4\r\n"),
       {{"a]b", "k"}, {"a", "k"}, {"open", "k"}, {"c", "k"}}},
      {"a key before any section", sjis("k=before\r\n[s]\r\nj=1\r\n"), {{"s", "k"}, {"s", "j"}}},
  });
}

// Quotes at the start, the end, the middle, unpaired, nested, around blanks and around double-byte
// text, all compared with the system.
TEST_F(ProfileCompare, Quotes) {
  compare({{"quotes",
            sjis("[s]\r\n"
                 "dq=\"[2] [3]\"\r\n"
                 "sq='x'\r\n"
                 "open=\"abc\r\n"
                 "close=abc\"\r\n"
                 "mixed=\"abc'\r\n"
                 "inner=\"a\"b\"\r\n"
                 "lone=\"\r\n"
                 "pair=\"\"\r\n"
                 "spaced= \" a \" \r\n"
                 "middle=a\"b\"c\r\n"
                 "kanji=\"音符\"\r\n"),
            {{"s", "dq"},
             {"s", "sq"},
             {"s", "open"},
             {"s", "close"},
             {"s", "mixed"},
             {"s", "inner"},
             {"s", "lone"},
             {"s", "pair"},
             {"s", "spaced"},
             {"s", "middle"},
             {"s", "kanji"}}}});
}

TEST_F(ProfileCompare, LineBreaks) {
  std::vector<Fixture> fixtures;
  // Each break form is tried with the last line both open and closed by a break; the mixed fixture
  // below combines three forms in one file.
  for (std::string lineBreak : {"\r\n", "\r", "\n", "\n\r", "\r\r\n"}) {
    std::string text = "[s]" + lineBreak + "a=1" + lineBreak + "b=2" + lineBreak + "c=3";
    fixtures.push_back(
        {"line break " + hex(lineBreak), text, {{"s", "a"}, {"s", "b"}, {"s", "c"}}});
    fixtures.push_back({"line break " + hex(lineBreak) + "at the end",
                        text + lineBreak,
                        {{"s", "a"}, {"s", "b"}, {"s", "c"}}});
  }
  fixtures.push_back(
      {"mixed line breaks", "[s]\ra=1\nb=2\r\nc=3", {{"s", "a"}, {"s", "b"}, {"s", "c"}}});
  compare(fixtures);
}

// Each cut is a buffer length minus its terminator: 63 for 64, 1023 for 1024. Plain values run
// from one below a cut to two past it.
TEST_F(ProfileCompare, LongValuesAroundTheCuts) {
  std::string text = "[s]\r\n";
  std::vector<Query> queries;
  int n = 0;
  auto add = [&](const std::string& value) {
    std::string key = "v" + std::to_string(++n);
    text += key + "=" + value + "\r\n";
    queries.push_back({"s", key});
  };
  const std::string kanji = sjis("音");
  for (size_t cut : {63, 1023}) {
    for (size_t length : {cut - 1, cut, cut + 1, cut + 2})
      add(std::string(length, 'x'));
    // A double-byte character ending at, straddling, and starting just after the cut.
    add(std::string(cut - 2, 'x') + kanji + "y");
    // Cut 63: 62 x's put the lead byte at the 63rd byte and the trail byte at the 64th, so the
    // pair straddles the cut.
    add(std::string(cut - 1, 'x') + kanji + "y");
    // The same straddling pair without the "y", so that the double-byte character ends the value.
    add(std::string(cut - 1, 'x') + kanji);
    add(std::string(cut, 'x') + kanji);
    // Quoted values whose inner text is one byte under the cut and one byte over it.
    add("\"" + std::string(cut - 1, 'x') + "\"");
    add("\"" + std::string(cut + 1, 'x') + "\"");
  }
  compare(write(text), queries);
}

TEST_F(ProfileCompare, JapaneseNames) {
  compare({{"Japanese sections and keys",
            sjis("[音符]\r\nc4=[1]\r\n[音符最大数]\r\nnotemax=16\r\n[テンポ]\r\ntempolow=1\r\n"
                 "[中間文字]\r\nharf1=中間\r\n[表ソ]\r\n表=ソ\r\n"),
            {{"音符", "c4"},
             {"音符最大数", "notemax"},
             {"テンポ", "tempolow"},
             {"中間文字", "harf1"},
             {"表ソ", "表"},
             {"音符", "notemax"}}}});
}

// Byte-order marks, the 0x1A mark and ideographic blanks, a NUL inside a value, undecodable bytes,
// full-width and non-Latin letters whose case might fold, and defaults that carry blanks or run
// longer than the 64-byte buffer.
TEST_F(ProfileCompare, EncodingsAndOddCharacters) {
  compare({
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF[\xE9\x9F\xB3]\r\nk=\xE9\x9F\xB3\r\n", {{"音", "k"}}},
      {"UTF-16 byte-order mark",
       std::string("\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0\xF3\x97", 18),
       {{"s", "k"}}},
      {"end-of-file mark and ideographic blanks",
       sjis("[s]\r\nz=\x1Av\x1A\r\nw=\u3000v\u3000\r\n\u3000x\u3000=1\r\n"),
       {{"s", "z"}, {"s", "w"}, {"s", "x"}, {"s", "\u3000x\u3000"}}},
      {"NUL in a value", std::string("[s]\r\nk=x\0y\r\nj=2\r\n", 17), {{"s", "k"}, {"s", "j"}}},
      {"undecodable bytes", "[s]\r\nk=x\x81y\r\nj=\xA0\xFD\r\n", {{"s", "k"}, {"s", "j"}}},
      {"letters beyond ASCII",
       sjis("[ＡΑА]\r\nｋ=1\r\nα=2\r\n"),
       {{"ａαа", "ｋ"}, {"ＡΑА", "Ｋ"}, {"ＡΑА", "Α"}}},
      {"defaults",
       sjis("[s]\r\n"),
       {{"s", "k", "non  "}, {"s", "k", " x"}, {"s", "k", std::string(70, 'd')}}},
  });
}

// With no file, and even with no folder, both readers must answer with the default, including an
// empty one.
TEST_F(ProfileCompare, MissingFileAndFolder) {
  std::vector<Query> queries = {{"音符", "c4"}, {"s", "k", ""}, {"s", "k", "No"}};
  compare(folder_ / L"missing.ini", queries);
  compare(folder_ / L"no folder" / L"missing.ini", queries);
}

TEST_F(ProfileCompare, JapaneseFolderWithBlanks) {
  fs::path path = write(sjis("[音符]\r\nc4=[1]\r\n"), L"電話 定義");
  compare(path, {{"音符", "c4"}});
}

// A bare name must be looked up in the Windows folder. The process id keeps the file name apart
// from other runs.
TEST_F(ProfileCompare, BareFileNameLiesInTheWindowsFolder) {
  wchar_t windows[MAX_PATH + 1];
  UINT size = GetWindowsDirectoryW(windows, MAX_PATH + 1);
  ASSERT_GT(size, 0u);
  std::wstring name = L"機種" + std::to_wstring(GetCurrentProcessId()) + L".ini";
  fs::path inWindows = fs::path(std::wstring(windows, size)) / name;
  std::ofstream(inWindows, std::ios::binary) << sjis("[音符]\r\nc4=[1]\r\n");
  compare(fs::path(name), {{"音符", "c4"}});
  // EXPECT failures do not return, so the file is removed even when the comparison fails. Only the
  // ASSERT before the file is written can end the test early.
  fs::remove(inWindows);
}

// Where Wine's service answers otherwise than our reader, at edges that phone definition
// files hardly meet. How Windows answers there is not known to us; ours stands for the reason
// given. The system must give our answer or the one Wine is known to give.
TEST_F(ProfileCompare, WhereWineDiffers) {
  // Each departure holds the file, the query, the buffer length, our answer and the answer Wine is
  // known to give.
  struct Departure {
    std::string why;
    std::string file;
    Query query;
    int bufferLength;
    std::string ours;
    std::string wine;
  } departures[] = {
      {"Wine takes a line without \"=\" for a key without value, which hides a later line of "
       "the same key; we read only lines with \"=\"",
       "[s]\r\nlater\r\nlater=2\r\n",
       {"s", "later"},
       64,
       "2",
       "non"},
      {"Wine files the lines before the first section under the empty section name",
       "k=before\r\n[]\r\nk=4\r\n",
       {"", "k"},
       64,
       "4",
       "before"},
      {"Wine drops one character too many when a quoted value just fills the buffer",
       "[s]\r\nk=\"" + std::string(63, 'x') + "\"\r\n",
       {"s", "k"},
       64,
       std::string(63, 'x'),
       std::string(62, 'x')},
      {"Wine decodes a lead byte and the line break after it as its default character; we "
       "keep the byte, as everywhere",
       "[s]\r\nk=x\x81\r\nj=2\r\n",
       {"s", "k"},
       64,
       "x\x81",
       sjis("x・")},
      {"Wine removes quotes from the default as from a value",
       "[s]\r\n",
       {"s", "k", "\"q\""},
       64,
       "\"q\"",
       "q"},
      {"Wine trims the section and key names asked for; the converters' names have no blanks",
       sjis("[音符]\r\nc4=[1]\r\n"),
       {" 音符 ", " c4 "},
       64,
       "non",
       "[1]"},
  };
  for (const Departure& d : departures) {
    SCOPED_TRACE(d.why);
    fs::path path = write(d.file);
    // Our reader must give exactly our answer, while the system below may give either of the two.
    EXPECT_EQ(ours(path, d.query, d.bufferLength), d.ours);
    std::string system = theirs(path, d.query, d.bufferLength);
    EXPECT_TRUE(system == d.ours || system == d.wine) << "system: " << hex(system);
  }
}

}  // namespace
}  // namespace frame
