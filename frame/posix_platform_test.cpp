// The POSIX side of the platform seam: names are UTF-8, and a name that is not still reaches
// its file.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/platform.h"
#include "frame/text.h"

namespace frame::platform {
namespace {

namespace fs = std::filesystem;

class PosixPlatform : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("platform_" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // The text of a path in the folder, from the name's bytes as the system holds them.
  std::u32string path(const std::string& name) const {
    return decodeUtf8Lossless(folder_.string() + "/" + name);
  }

  fs::path folder_;
};

// A large file is viewed whole; one that shrinks while it is viewed fails as a file that ended
// too early, its lost bytes read as zeros, and the program is not ended by SIGBUS.
TEST_F(PosixPlatform, AViewedFileThatShrinksFailsAsEndedTooEarly) {
  std::string bytes;
  for (int i = 0; bytes.size() < 300000; ++i)
    bytes += std::to_string(i) + "\r\n";
  std::ofstream(folder_ / "long.txt", std::ios::binary) << bytes;
  {
    const FileView view(path("long.txt"));
    EXPECT_EQ(view.bytes(), bytes);
    fs::resize_file(folder_ / "long.txt", 1000);
    EXPECT_EQ(std::count(view.bytes().begin(), view.bytes().end(), '\0'),
              static_cast<std::ptrdiff_t>(bytes.size() - 1000));
    EXPECT_EQ(view.failure(), FailureKind::kInputPastEndOfFile);
  }
  const FileView shrunk(path("long.txt"));
  EXPECT_EQ(shrunk.bytes(), bytes.substr(0, 1000));
  EXPECT_EQ(shrunk.failure(), std::nullopt);
  EXPECT_EQ(FileView(path("missing.txt")).failure(), FailureKind::kFileNotFound);
}

// Past the file size limit, an answer written in several pieces fails as a full disk and
// leaves the old file; the program is not ended by SIGXFSZ.
TEST_F(PosixPlatform, AnAnswerPastTheFileSizeLimitFailsAsAFullDisk) {
  const std::u32string job = path("job.txt");
  std::ofstream(folder_ / "job.txt") << "old";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    NewFileHandle file = startReplacement(job);
    for (int piece = 0; piece < 4; ++piece)
      appendToReplacement(*file, std::string(2000, 'x'));
    _exit(commitReplacement(std::move(file)) == FailureKind::kDiskFull ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readWholeFile(job).bytes, "old");
}

TEST_F(PosixPlatform, JapaneseNamesAreUtf8ForTheSystem) {
  fs::create_directories(folder_ / "着信");
  std::u32string phone = decodeUtf8Lossless(folder_.string()) + U"/着信/電話a.ini";
  ASSERT_FALSE(writeWholeFile(phone, "[音符]"));
  EXPECT_TRUE(fs::is_regular_file(folder_ / "着信" / "電話a.ini"));
  EXPECT_EQ(readWholeFile(phone).bytes, "[音符]");
}

TEST_F(PosixPlatform, NamesThatAreNotUtf8ReachTheirFiles) {
  // Latin-1, Shift_JIS and a cut UTF-8 sequence, as older tools may have left them.
  for (std::string name : {"caf\xE9.ini", "\x93\x64\x98\x62.ini", "\xE9\x9F.ini"}) {
    SCOPED_TRACE(testing::PrintToString(name));
    std::ofstream(folder_ / name, std::ios::binary) << "old";
    EXPECT_EQ(readWholeFile(path(name)).bytes, "old");
    ASSERT_FALSE(writeWholeFile(path(name), "new"));
    std::ifstream in(folder_ / name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  }
}

TEST_F(PosixPlatform, ArgumentsAreUtf8AndKeepEveryByte) {
  std::string program = "keyfit", json = "--json", phone = "/u/着信/電話a.ini", stray = "caf\xE9";
  char* argv[] = {program.data(), json.data(), phone.data(), stray.data()};
  EXPECT_EQ(arguments(4, argv),
            (std::vector<std::u32string>{U"--json", U"/u/着信/電話a.ini", U"caf\xDCE9"}));
  EXPECT_EQ(argumentText(4, argv), U"--json /u/着信/電話a.ini caf\xDCE9");
  EXPECT_EQ(argumentText(1, argv), U"");
}

TEST_F(PosixPlatform, TellsAFolderFromAFile) {
  fs::create_directories(folder_ / "着信");
  std::ofstream(folder_ / "job.txt") << "job";
  EXPECT_TRUE(isFolder(path("着信")));
  EXPECT_FALSE(isFolder(path("job.txt")));
  EXPECT_FALSE(isFolder(path("missing")));
}

}  // namespace
}  // namespace frame::platform
