#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "frame/platform.h"
#include "frame/text.h"

namespace frame::platform {

namespace {

// Paths reach Windows as UTF-16, whatever the system's code page.
std::wstring widePath(const std::u32string& path) {
  std::u16string units = encodeUtf16(path);
  return std::wstring(units.begin(), units.end());
}

std::u32string fromWide(const wchar_t* text, size_t size) {
  return decodeUtf16(std::u16string(text, text + size));
}

FailureKind failureOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return FailureKind::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NOT_READY:
      return FailureKind::kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return FailureKind::kPermissionDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FailureKind::kDiskFull;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return FailureKind::kOutOfMemory;
    default:  // ERROR_INVALID_NAME, ERROR_BAD_PATHNAME, ERROR_FILENAME_EXCED_RANGE and others
      return FailureKind::kBadFileName;
  }
}

// Opens `path`; a directory fails as access denied, as CreateFileW does without backup
// semantics.
HANDLE openFile(const std::u32string& path, DWORD access, DWORD share, DWORD disposition) {
  if (path.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(widePath(path).c_str(), access, share, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Skips the program name as the C runtime does: up to the closing quote when it starts with
// one, else up to the first blank; then the blanks after it.
const wchar_t* afterProgramName(const wchar_t* line) {
  if (*line == L'"') {
    ++line;
    while (*line != L'\0' && *line != L'"')
      ++line;
    if (*line == L'"')
      ++line;
  } else {
    while (*line != L'\0' && *line != L' ' && *line != L'\t')
      ++line;
  }
  while (*line == L' ' || *line == L'\t')
    ++line;
  return line;
}

bool isBareFileName(const std::u32string& path) {
  bool hasDrive = path.size() >= 2 && path[1] == U':';
  return !path.empty() && !hasDrive && path.find_first_of(U"\\/") == std::u32string::npos;
}

// Writes all of `bytes` to an open file; the failure kind when it takes fewer.
std::optional<FailureKind> writeAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD put = 0;
    DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
    if (!WriteFile(file, bytes.data(), chunk, &put, nullptr))
      return failureOf(GetLastError());
    if (put == 0)
      return FailureKind::kDiskFull;
    bytes.remove_prefix(put);
  }
  return std::nullopt;
}

// Only a missing file or a plain one is replaced by a new file: a hidden, system or read-only
// file, a folder or a link is rewritten in place, which keeps its attributes or fails as they
// say.
bool isReplaceable(const std::wstring& name) {
  DWORD attributes = GetFileAttributesW(name.c_str());
  constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & kKept) == 0;
}

// A new file beside `name` for the answer. A run that was killed may have left one under
// the same name (process numbers come again): a few names are tried.
HANDLE createBeside(const std::wstring& name, std::wstring& temporary) {
  constexpr int kNamesTried = 16;
  for (int attempt = 0; attempt < kNamesTried; ++attempt) {
    temporary =
        name + L".new" + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(attempt);
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
      return file;
  }
  return INVALID_HANDLE_VALUE;
}

std::optional<FailureKind> rewriteInPlace(const std::u32string& path, std::string_view bytes) {
  // OPEN_ALWAYS and a cut rather than CREATE_ALWAYS: the latter refuses hidden files.
  HANDLE file = openFile(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE)
    return failureOf(GetLastError());
  std::optional<FailureKind> failure;
  if (!SetEndOfFile(file))
    failure = failureOf(GetLastError());
  if (!failure)
    failure = writeAll(file, bytes);
  if (!CloseHandle(file) && !failure)
    failure = failureOf(GetLastError());
  return failure;
}

// The bytes written to `temporary`, for a rewrite in place.
std::optional<std::string> readBack(const std::wstring& temporary) {
  FileContent content = readWholeFile(fromWide(temporary.data(), temporary.size()));
  if (content.failure)
    return std::nullopt;
  return std::move(content.bytes);
}

}  // namespace

// The new file `temporary` is moved over the path at the commit, so that the path holds
// either its old content or all of the new, even when the run is cut short. Without a new
// file the pieces wait in `waiting`, and the path is rewritten in place.
struct NewFile {
  std::u32string path;
  std::wstring temporary;  // empty once moved, or when there is none
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::string waiting;
  std::optional<FailureKind> failure;
};

void NewFileDiscard::operator()(NewFile* file) const {
  if (file->handle != INVALID_HANDLE_VALUE)
    CloseHandle(file->handle);
  if (!file->temporary.empty())
    DeleteFileW(file->temporary.c_str());
  delete file;
}

NewFileHandle startReplacement(const std::u32string& path) {
  NewFileHandle file(new NewFile);
  file->path = path;
  if (path.empty()) {
    file->failure = FailureKind::kBadFileName;
    return file;
  }
  std::wstring name = widePath(path);
  if (isReplaceable(name))
    file->handle = createBeside(name, file->temporary);
  if (file->handle == INVALID_HANDLE_VALUE)
    file->temporary.clear();
  return file;
}

void appendToReplacement(NewFile& file, std::string_view bytes) {
  if (file.failure)
    return;
  if (file.handle != INVALID_HANDLE_VALUE)
    file.failure = writeAll(file.handle, bytes);
  else
    file.waiting += bytes;
}

std::optional<FailureKind> commitReplacement(NewFileHandle file) {
  if (file->failure)
    return file->failure;
  if (file->handle == INVALID_HANDLE_VALUE)
    return rewriteInPlace(file->path, file->waiting);
  std::optional<FailureKind> failure;
  if (!FlushFileBuffers(file->handle))
    failure = failureOf(GetLastError());
  if (!CloseHandle(file->handle) && !failure)
    failure = failureOf(GetLastError());
  file->handle = INVALID_HANDLE_VALUE;
  if (failure)
    return failure;
  constexpr DWORD kMove = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (MoveFileExW(file->temporary.c_str(), widePath(file->path).c_str(), kMove)) {
    file->temporary.clear();
    return std::nullopt;
  }
  DWORD error = GetLastError();
  // The host, or a scanner, may still hold the file open: it can be rewritten all the same.
  if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
    return failureOf(error);
  std::optional<std::string> bytes = readBack(file->temporary);
  return bytes ? rewriteInPlace(file->path, *bytes) : failureOf(error);
}

std::u32string argumentText(int, char**) {
  const wchar_t* rest = afterProgramName(GetCommandLineW());
  std::u32string text = fromWide(rest, wcslen(rest));
  // A quote cannot be part of a file name, so a path quoted whole (blanks after the closing
  // quote included) only loses its quotes.
  std::u32string_view core(text);
  core = core.substr(0, core.find_last_not_of(U" \t") + 1);
  bool quotedWhole = core.size() >= 2 && core.front() == U'"' && core.back() == U'"' &&
                     core.find(U'"', 1) == core.size() - 1;
  return quotedWhole ? std::u32string(core.substr(1, core.size() - 2)) : text;
}

std::vector<std::u32string> arguments(int, char**) {
  std::vector<std::u32string> decoded;
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr)
    return decoded;
  for (int i = 1; i < count; ++i)
    decoded.push_back(fromWide(words[i], wcslen(words[i])));
  LocalFree(words);
  return decoded;
}

FileContent readWholeFile(const std::u32string& path) {
  FileContent content;
  HANDLE file = openFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) {
    content.failure = failureOf(GetLastError());
    return content;
  }
  // Only a file on disk has an end: a device (CON, NUL, COM1) or a pipe is refused.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    content.failure = FailureKind::kPermissionDenied;
    return content;
  }
  LARGE_INTEGER size;
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0)
    content.bytes.reserve(static_cast<size_t>(size.QuadPart));
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      content.failure = failureOf(GetLastError());
      break;
    }
    if (got == 0)
      break;
    content.bytes.append(chunk, got);
  }
  CloseHandle(file);
  return content;
}

FileView::FileView(const std::u32string& path) : read_(readWholeFile(path)), bytes_(read_.bytes) {}

FileView::~FileView() = default;

std::optional<FailureKind> FileView::failure() const { return read_.failure; }

std::optional<FailureKind> writeWholeFile(const std::u32string& path, std::string_view bytes) {
  NewFileHandle file = startReplacement(path);
  appendToReplacement(*file, bytes);
  return commitReplacement(std::move(file));
}

std::u32string profilePath(const std::u32string& path) {
  if (!isBareFileName(path))
    return path;
  wchar_t folder[MAX_PATH + 1];
  UINT size = GetWindowsDirectoryW(folder, MAX_PATH + 1);
  if (size == 0 || size > MAX_PATH)
    return path;
  std::u32string resolved = fromWide(folder, size);
  if (resolved.back() != U'\\')
    resolved += U'\\';
  return resolved + path;
}

bool isFolder(const std::u32string& path) {
  DWORD attributes = GetFileAttributesW(widePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void reportToConsole(std::string_view line) {
  // A GUI program has a standard error stream only when its starter handed one over.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace frame::platform
