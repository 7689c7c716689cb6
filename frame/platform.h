#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/failure.h"

// The few things the operating system gives a converter. Paths and arguments are Unicode
// text; each platform hands them to the system in its own form: UTF-16 on Windows, UTF-8 on
// POSIX, where a byte of a name that is not UTF-8 travels as its reserved code point
// (frame/text.h), so that every existing file can be named.
namespace frame::platform {

// The program's whole argument text: everything after the program name and the blanks that
// follow it.
std::u32string argumentText(int argc, char** argv);

// Each argument after the program name, as text, for programs that take several.
std::vector<std::u32string> arguments(int argc, char** argv);

// The whole content of a file, or the failure kind of the open or the read.
struct FileContent {
  std::string bytes;
  std::optional<FailureKind> failure;
};
FileContent readWholeFile(const std::u32string& path);

// The whole content of a file, for as long as the view lives. Where the system allows, a large
// file is mapped into memory rather than read: it then costs neither a copy nor a page of
// fresh memory for each of its pages.
class FileView {
 public:
  explicit FileView(const std::u32string& path);
  ~FileView();
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  std::string_view bytes() const { return bytes_; }
  // The failure kind of the open or the read. A mapped file is read as its bytes are looked
  // at, so ask again after that: a file that shrank meanwhile, whose lost bytes then read as
  // zeros, fails as one that ended too early.
  std::optional<FailureKind> failure() const;

 private:
  FileContent read_;  // the file as read, where it is not mapped
  std::string_view bytes_;
  bool mapped_ = false;
};

// A file on its way to take the place of another in one step: written piece by piece, then
// committed, and nothing of it shows at the path before. Each platform keeps its own state
// here: a new file beside the old one, or, where the folder takes no new file or the file is
// not one to replace, the pieces in memory for a rewrite in place.
struct NewFile;
struct NewFileDiscard {
  void operator()(NewFile* file) const;  // removes what an uncommitted file left
};
using NewFileHandle = std::unique_ptr<NewFile, NewFileDiscard>;

NewFileHandle startReplacement(const std::u32string& path);
// A failed write is kept and returned by the commit; later pieces are dropped.
void appendToReplacement(NewFile& file, std::string_view bytes);
// The file takes its place; the failure kind when it could not be written completely.
std::optional<FailureKind> commitReplacement(NewFileHandle file);

// Replaces the file's content with `bytes` (creating the file). Returns the failure kind when
// the file could not be written completely.
std::optional<FailureKind> writeWholeFile(const std::u32string& path, std::string_view bytes);

// The path the system's profile service would read for a phone definition path.
std::u32string profilePath(const std::u32string& path);

// Whether the path names a folder (which the system may only call a denied access).
bool isFolder(const std::u32string& path);

// Text for a person, on the standard error stream (only when the answer cannot be written).
void reportToConsole(std::string_view line);

}  // namespace frame::platform
