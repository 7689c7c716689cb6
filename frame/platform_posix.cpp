#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "frame/platform.h"
#include "frame/text.h"

namespace frame::platform {

namespace {

// File names are UTF-8 here; a byte that is not travels as its reserved code point.
std::string systemPath(const std::u32string& path) { return encodeUtf8Lossless(path); }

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

// While it lives, a write past the file size limit fails with EFBIG instead of ending the
// program with SIGXFSZ.
struct FileSizeSignalIgnored {
  struct sigaction previous;
  FileSizeSignalIgnored() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
  }
  ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &previous, nullptr); }
};

// Writes all of `bytes`; the failure kind when the file takes fewer. The caller ignores
// SIGXFSZ meanwhile.
std::optional<FailureKind> writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0)
      return put < 0 ? failureOf(errno) : FailureKind::kDiskFull;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return std::nullopt;
}

mode_t modeForNewFile() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Gives the new file the old one's owner, group and mode; false when it cannot.
bool takeOver(int fd, const struct stat& old) {
  struct stat fresh;
  if (fstat(fd, &fresh) != 0)
    return false;
  bool sameOwner = fresh.st_uid == old.st_uid && fresh.st_gid == old.st_gid;
  if (!sameOwner && fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  return fchmod(fd, old.st_mode & 0777) == 0;
}

// A new file in the folder of `name`, made like the old file (`old`, null when there is
// none) so that it can take its place. -1 when the folder takes no new file or the new one
// cannot be made like the old.
int createReplacement(const std::string& name, const struct stat* old, std::string& temporary) {
  temporary = name + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0)
    return -1;
  if (old ? takeOver(fd, *old) : fchmod(fd, modeForNewFile()) == 0)
    return fd;
  close(fd);
  unlink(temporary.c_str());
  return -1;
}

std::optional<FailureKind> rewriteInPlace(const std::string& name, std::string_view bytes) {
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    return failureOpening(name, errno);
  std::optional<FailureKind> failure = writeAll(fd, bytes);
  if (close(fd) != 0 && !failure)
    failure = failureOf(errno);
  return failure;
}

}  // namespace

// The new file `temporary` is renamed over `name` at the commit, so that `name` holds either
// its old content or all of the new, even when the run is cut short. Without a new file the
// pieces wait in `waiting`, and `name` is rewritten in place. A write past the file size
// limit fails for as long as the new file is open, however many pieces it takes.
struct NewFile {
  FileSizeSignalIgnored ignored;
  std::string name;
  std::string temporary;  // empty once renamed, or when there is none
  int fd = -1;
  std::string waiting;
  std::optional<FailureKind> failure;
};

void NewFileDiscard::operator()(NewFile* file) const {
  if (file->fd >= 0)
    close(file->fd);
  if (!file->temporary.empty())
    unlink(file->temporary.c_str());
  delete file;
}

NewFileHandle startReplacement(const std::u32string& path) {
  NewFileHandle file(new NewFile);
  file->name = systemPath(path);
  if (file->name.empty()) {
    file->failure = FailureKind::kBadFileName;
    return file;
  }
  struct stat info;
  bool exists = lstat(file->name.c_str(), &info) == 0;
  // Only a plain file with one name that we may write is replaced. A link, a device, a file
  // with more names or one we may not write is rewritten in place, which follows the link,
  // keeps the names together or fails as the file's permissions say.
  bool replaceable = !exists || (S_ISREG(info.st_mode) && info.st_nlink == 1 &&
                                 access(file->name.c_str(), W_OK) == 0);
  if (replaceable)
    file->fd = createReplacement(file->name, exists ? &info : nullptr, file->temporary);
  if (file->fd < 0)
    file->temporary.clear();
  return file;
}

void appendToReplacement(NewFile& file, std::string_view bytes) {
  if (file.failure)
    return;
  if (file.fd >= 0)
    file.failure = writeAll(file.fd, bytes);
  else
    file.waiting += bytes;
}

std::optional<FailureKind> commitReplacement(NewFileHandle file) {
  if (file->failure)
    return file->failure;
  if (file->fd < 0)
    return rewriteInPlace(file->name, file->waiting);
  std::optional<FailureKind> failure;
  if (fsync(file->fd) != 0)
    failure = failureOf(errno);
  if (close(file->fd) != 0 && !failure)
    failure = failureOf(errno);
  file->fd = -1;
  if (!failure && rename(file->temporary.c_str(), file->name.c_str()) != 0)
    failure = failureOf(errno);
  if (!failure)
    file->temporary.clear();
  return failure;
}

std::u32string argumentText(int argc, char** argv) {
  // The shell has already split the command line; join the words again with single blanks.
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1)
      joined += ' ';
    joined += argv[i];
  }
  return decodeUtf8Lossless(joined);
}

std::vector<std::u32string> arguments(int argc, char** argv) {
  std::vector<std::u32string> decoded;
  for (int i = 1; i < argc; ++i)
    decoded.push_back(decodeUtf8Lossless(argv[i]));
  return decoded;
}

namespace {

// Reads the open file `fd` (a plain file of `size` bytes when opened) to its end.
void readOpenFile(int fd, size_t size, FileContent& content) {
  // The bytes go straight into the content, sized as the file is; a file that grows meanwhile
  // goes on in chunks.
  std::string& bytes = content.bytes;
  bytes.resize(size);
  size_t got = 0;
  for (;;) {
    char chunk[4096];
    const bool full = got == bytes.size();
    ssize_t more = full ? read(fd, chunk, sizeof chunk) : read(fd, &bytes[got], bytes.size() - got);
    if (more < 0 && errno == EINTR)
      continue;
    if (more < 0) {
      content.failure = failureOf(errno);
      break;
    }
    if (more == 0)
      break;
    if (full)
      bytes.append(chunk, static_cast<size_t>(more));
    got += static_cast<size_t>(more);
  }
  bytes.resize(got);
}

// Opens a plain file for reading; -1 with the failure kind in `content` otherwise.
int openPlainFile(const std::u32string& path, size_t& size, FileContent& content) {
  std::string name = systemPath(path);
  // Without O_NONBLOCK, opening a FIFO would wait for a writer that never comes.
  int fd = name.empty() ? -1 : open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    content.failure = failureOpening(name, errno);
    return -1;
  }
  // Only a plain file has an end: a folder, a FIFO or a device such as /dev/zero is refused.
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    content.failure = FailureKind::kPermissionDenied;
    return -1;
  }
  size = info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
  return fd;
}

// The file mapped by a FileView, one at a time. A page of it that the system cannot give (the
// file shrank meanwhile, or a read error) raises SIGBUS; the handler puts a page of zeros in
// its place and marks the file lost, where the signal would otherwise end the program.
struct MappedFile {
  const char* start = nullptr;
  size_t size = 0;
  uintptr_t pageSize = 0;
  struct sigaction previous = {};
};
MappedFile mapped;
volatile sig_atomic_t mappedFileLost = 0;

void onBusError(int signal, siginfo_t* info, void*) {
  const char* at = static_cast<const char*>(info->si_addr);
  const bool fault = info->si_code > 0;  // not sent by a process
  if (fault && mapped.start != nullptr && at >= mapped.start && at < mapped.start + mapped.size) {
    void* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(at) & ~(mapped.pageSize - 1));
    if (mmap(page, mapped.pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED) {
      mappedFileLost = 1;
      return;
    }
  }
  // Anything else goes to the handler before, the system's own by default: a fault when the
  // access is made again, a signal sent by a process at once.
  sigaction(signal, &mapped.previous, nullptr);
  if (!fault)
    raise(signal);
}

// Below this size a file is read: mapping it costs more than the copy would.
constexpr size_t kSmallestMappedFile = 64 * 1024;

}  // namespace

FileContent readWholeFile(const std::u32string& path) {
  FileContent content;
  size_t size = 0;
  const int fd = openPlainFile(path, size, content);
  if (fd < 0)
    return content;
  readOpenFile(fd, size, content);
  close(fd);
  return content;
}

FileView::FileView(const std::u32string& path) {
  size_t size = 0;
  const int fd = openPlainFile(path, size, read_);
  if (fd < 0)
    return;
  void* mapping = size >= kSmallestMappedFile && mapped.start == nullptr
                      ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)
                      : MAP_FAILED;
  if (mapping != MAP_FAILED) {
    mapped_ = true;
    mapped.start = static_cast<const char*>(mapping);
    mapped.size = size;
    mapped.pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    mappedFileLost = 0;
    struct sigaction onBus = {};
    onBus.sa_sigaction = onBusError;
    onBus.sa_flags = SA_SIGINFO;
    sigemptyset(&onBus.sa_mask);
    sigaction(SIGBUS, &onBus, &mapped.previous);
    bytes_ = std::string_view(mapped.start, size);
    close(fd);
    return;
  }
  readOpenFile(fd, size, read_);
  close(fd);
  bytes_ = read_.bytes;
}

FileView::~FileView() {
  if (!mapped_)
    return;
  sigaction(SIGBUS, &mapped.previous, nullptr);
  munmap(const_cast<char*>(bytes_.data()), bytes_.size());
  mapped = MappedFile();
}

std::optional<FailureKind> FileView::failure() const {
  if (mapped_ && mappedFileLost)
    return FailureKind::kInputPastEndOfFile;
  return read_.failure;
}

std::optional<FailureKind> writeWholeFile(const std::u32string& path, std::string_view bytes) {
  NewFileHandle file = startReplacement(path);
  appendToReplacement(*file, bytes);
  return commitReplacement(std::move(file));
}

std::u32string profilePath(const std::u32string& path) { return path; }

bool isFolder(const std::u32string& path) {
  struct stat info;
  return stat(systemPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void reportToConsole(std::string_view line) {
  // The standard error stream may be a file under the same size limit that lost the answer.
  FileSizeSignalIgnored ignored;
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace frame::platform
