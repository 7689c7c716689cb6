#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frame/platform.h"
#include "frame/shift_jis.h"

namespace frame::platform {

namespace {

// Paths are Shift_JIS bytes on this side, like every other text the converters handle.
std::string systemPath(const std::u32string& path) { return encodeShiftJis(path); }

FailureKind failureOf(int error) {
  switch (error) {
    case ENOENT:
      return FailureKind::kFileNotFound;
    case ENOTDIR:
      return FailureKind::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return FailureKind::kPermissionDenied;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
      return FailureKind::kBadFileName;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return FailureKind::kDiskFull;
    case ENOMEM:
      return FailureKind::kOutOfMemory;
    default:
      return FailureKind::kBadFileName;
  }
}

// ENOENT means a missing folder on the way as well as a missing file; tell them apart.
FailureKind failureOfMissing(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0)
    return FailureKind::kFileNotFound;
  struct stat folder;
  if (stat(path.substr(0, slash).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
    return FailureKind::kPathNotFound;
  return FailureKind::kFileNotFound;
}

FailureKind failureOpening(const std::string& path, int error) {
  if (path.empty())
    return FailureKind::kBadFileName;
  return error == ENOENT ? failureOfMissing(path) : failureOf(error);
}

}  // namespace

std::u32string argumentText(int argc, char** argv) {
  // The shell has already split the command line; join the words again with single blanks.
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1)
      joined += ' ';
    joined += argv[i];
  }
  return decodeShiftJis(joined);
}

FileContent readWholeFile(const std::u32string& path) {
  std::string name = systemPath(path);
  FileContent content;
  int fd = name.empty() ? -1 : open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    content.failure = failureOpening(name, errno);
    return content;
  }
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    content.failure = FailureKind::kPermissionDenied;
    return content;
  }
  if (info.st_size > 0)
    content.bytes.reserve(static_cast<size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      content.failure = failureOf(errno);
      break;
    }
    if (got == 0)
      break;
    content.bytes.append(chunk, static_cast<size_t>(got));
  }
  close(fd);
  return content;
}

std::optional<FailureKind> writeWholeFile(const std::u32string& path, std::string_view bytes) {
  std::string name = systemPath(path);
  int fd = name.empty() ? -1 : open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    return failureOpening(name, errno);
  std::optional<FailureKind> failure;
  while (!bytes.empty()) {
    ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0) {
      failure = put < 0 ? failureOf(errno) : FailureKind::kBadFileName;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  if (close(fd) != 0 && !failure)
    failure = failureOf(errno);
  return failure;
}

std::u32string profilePath(const std::u32string& path) { return path; }

void reportToConsole(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace frame::platform
