// The Windows side of the platform seam: files through the wide-character API, the failure
// kinds of Windows errors, and where a bare profile name is looked up.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "frame/platform.h"

namespace frame::platform {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder in the temporary directory, named after the process id so that
// concurrent runs do not share files. TearDown removes the folder and ignores any error.
class WindowsPlatform : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
    folder_ = fs::path(temp) / (L"platform_" + std::to_wstring(GetCurrentProcessId()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Paths are built as UTF-32 text with a backslash, in the form the platform functions take.
  std::u32string path(const std::u32string& name) const {
    return folder_.u32string() + U"\\" + name;
  }

  fs::path folder_;
};

TEST_F(WindowsPlatform, WritesAndReadsJapaneseNamesWithBlanks) {
  fs::create_directories(folder_ / fs::path(U"ソ表 データ"));
  std::u32string job = path(U"ソ表 データ\\曲 1.txt");
  // The length is given explicitly because the bytes hold a NUL followed by a double-byte pair,
  // which checks that the file content passes through as raw bytes.
  std::string bytes("\"True\r\n\0\x83\x5C", 10);
  ASSERT_FALSE(writeWholeFile(job, bytes));
  EXPECT_TRUE(fs::is_regular_file(fs::path(job)));
  FileContent content = readWholeFile(job);
  EXPECT_FALSE(content.failure);
  EXPECT_EQ(content.bytes, bytes);
  // Rewriting a longer file leaves nothing of its old end.
  ASSERT_FALSE(writeWholeFile(job, "#FALSE#"));
  EXPECT_EQ(readWholeFile(job).bytes, "#FALSE#");
}

TEST_F(WindowsPlatform, RewritesAHiddenFile) {
  std::u32string job = path(U"hidden.txt");
  ASSERT_FALSE(writeWholeFile(job, "question"));
  // The hidden attribute is set so that the second write must replace a hidden file and not only a
  // plain one.
  ASSERT_TRUE(SetFileAttributesW(fs::path(job).c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_FALSE(writeWholeFile(job, "answer"));
  EXPECT_EQ(readWholeFile(job).bytes, "answer");
}

TEST_F(WindowsPlatform, AnswerTakesTheFilesPlaceWhole) {
  std::u32string job = path(U"job.txt");
  ASSERT_FALSE(writeWholeFile(job, "question"));
  ASSERT_FALSE(writeWholeFile(job, "the whole answer"));
  EXPECT_EQ(readWholeFile(job).bytes, "the whole answer");
  // The new file was moved into place: nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// Reading the folder itself must map to kPermissionDenied. Both the empty path and a name with
// characters Windows forbids (< and >) must map to kBadFileName.
TEST_F(WindowsPlatform, FailureKindsOfReading) {
  fs::create_directories(folder_ / L"folder");
  struct Case {
    std::u32string path;
    FailureKind kind;
  } cases[] = {
      {path(U"missing.txt"), FailureKind::kFileNotFound},
      {path(U"no folder\\job.txt"), FailureKind::kPathNotFound},
      {path(U"folder"), FailureKind::kPermissionDenied},
      {U"", FailureKind::kBadFileName},
      {path(U"a<b>.txt"), FailureKind::kBadFileName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fs::path(c.path).string());
    EXPECT_EQ(readWholeFile(c.path).failure, c.kind);
  }
}

// Writing has no kFileNotFound case, since a missing file is simply created.
TEST_F(WindowsPlatform, FailureKindsOfWriting) {
  fs::create_directories(folder_ / L"folder");
  struct Case {
    std::u32string path;
    FailureKind kind;
  } cases[] = {
      {path(U"no folder\\job.txt"), FailureKind::kPathNotFound},
      {path(U"folder"), FailureKind::kPermissionDenied},
      {U"", FailureKind::kBadFileName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fs::path(c.path).string());
    EXPECT_EQ(writeWholeFile(c.path, "answer"), c.kind);
  }
}

TEST_F(WindowsPlatform, TellsAFolderFromAFile) {
  fs::create_directories(folder_ / L"着信");
  ASSERT_FALSE(writeWholeFile(path(U"job.txt"), "job"));
  EXPECT_TRUE(isFolder(path(U"着信")));
  EXPECT_FALSE(isFolder(path(U"job.txt")));
  EXPECT_FALSE(isFolder(path(U"missing")));
}

// The argument text that windows_argument_echo (tests/), built beside this test, takes from
// `commandLine` (with `each`, every argument on a line of its own).
std::string argumentTextOf(const fs::path& folder, std::wstring commandLine, bool each = false) {
  wchar_t self[MAX_PATH + 1];
  GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
  // The echo program is looked up next to the running test executable.
  fs::path echo = fs::path(self).parent_path() / L"windows_argument_echo.exe";
  fs::path answer = folder / L"argument.txt";
  // The old answer is removed first, so that a run of the echo program that fails leaves an empty
  // answer and not a stale one.
  fs::remove(answer);
  SetEnvironmentVariableW(L"ARGUMENT_ECHO_FILE", answer.c_str());
  // Passing nullptr deletes the variable, so an earlier call with `each` set does not carry over
  // to a later call.
  SetEnvironmentVariableW(L"ARGUMENT_ECHO_EACH", each ? L"1" : nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command-line buffer, which is why it takes the writable data
  // of a copy passed by value.
  if (!CreateProcessW(echo.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process))
    return "cannot start " + echo.string();
  // The answer file is read only after the child has exited, so it is complete.
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::ifstream in(answer, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program name, quoted or not, and the blanks and tabs after it are dropped, while blanks
// later in the line stay. A single quoted word with only blanks after it loses its quotes and the
// blanks. Several quoted words, or a lone quote, are kept as written.
TEST_F(WindowsPlatform, ArgumentTextIsTheCommandLineAfterTheProgramName) {
  struct Case {
    std::wstring commandLine;
    std::string text;  // UTF-8
  } cases[] = {
      {L"\"C:\\my tools\\conv.exe\" C:\\a b\\job.txt", "C:\\a b\\job.txt"},
      {L"conv.exe \t  C:\\a  b\\job.txt  ", "C:\\a  b\\job.txt  "},
      {L"conv  \"C:\\a b\\job.txt\"", "C:\\a b\\job.txt"},  // the quotes could only fail
      {L"conv \"C:\\a b\\\" \"x\"", "\"C:\\a b\\\" \"x\""},
      {L"conv \"C:\\job.txt\" \t", "C:\\job.txt"},
      {L"conv \"\"", ""},
      {L"conv \"", "\""},
      {L"conv", ""},
      {L"\"conv\"   ", ""},
      {L"conv ソ表 データ\\曲.txt", "ソ表 データ\\曲.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(argumentTextOf(folder_, c.commandLine), c.text);
  }
}

TEST_F(WindowsPlatform, ArgumentsAreTheCommandLinesWords) {
  EXPECT_EQ(argumentTextOf(folder_, L"keyfit profile \"着信\\電話 a.ini\" --json", true),
            "profile\n着信\\電話 a.ini\n--json\n");
  // With only the program name on the line, no argument lines are written.
  EXPECT_EQ(argumentTextOf(folder_, L"\"C:\\my tools\\keyfit.exe\"", true), "");
}

TEST(WindowsProfilePath, BareFileNameLiesInTheWindowsFolder) {
  wchar_t windows[MAX_PATH + 1];
  UINT size = GetWindowsDirectoryW(windows, MAX_PATH + 1);
  ASSERT_GT(size, 0u);
  // GetWindowsDirectoryW returns the length without the terminator, so the wstring takes exactly
  // the folder.
  std::u32string folder = fs::path(std::wstring(windows, size)).u32string();
  EXPECT_EQ(profilePath(U"機種 1.ini"), folder + U"\\機種 1.ini");
  // Anything with a drive, a separator of either kind, a relative prefix, a UNC root, or no name
  // at all is kept as given.
  for (std::u32string kept : {U"C:\\phones\\a.ini", U"C:a.ini", U"phones\\a.ini", U"phones/a.ini",
                              U".\\a.ini", U"\\\\server\\share\\a.ini", U""}) {
    EXPECT_EQ(profilePath(kept), kept);
  }
}

}  // namespace
}  // namespace frame::platform
