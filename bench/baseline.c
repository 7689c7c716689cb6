/* The least a converter run can do; bench/run.sh times every converter against it.
 *
 *   bench_baseline EXCHANGE_FILE ANSWER_BYTES
 *
 * Reads the exchange file whole and the phone definition file that its first item names
 * whole, then writes ANSWER_BYTES bytes (the length of the converter's own answer on the same
 * job) into a new file beside the exchange file, flushes it and moves it over the exchange
 * file. Each step makes the system calls that the converters' file layer makes for it
 * (frame/platform_posix.cpp, frame/platform_win32.cpp). Nothing is converted, and the answer
 * goes out from one small block written again and again, so no answer is held in memory.
 * Exit status 0 when the answer replaced the exchange file, 1 otherwise. */
#ifndef _WIN32
#define _GNU_SOURCE /* mkostemp */
#endif

#include <stdio.h> /* rename */
#include <stdlib.h>
#include <string.h>

enum { kChunk = 65536 }; /* files are read in pieces of this size, as the converters read them */

typedef struct {
  char* bytes;
  size_t size;
} Content;

static char block[kChunk];

/* An empty content with room for a file of `fileSize` bytes and the end that shows. */
static size_t startContent(Content* content, size_t fileSize) {
  content->bytes = malloc(fileSize + 1);
  content->size = 0;
  if (content->bytes == NULL)
    exit(1);
  return fileSize + 1;
}

/* The room to read into next: at most one chunk, the buffer grown when it is full. */
static size_t roomFor(Content* content, size_t* capacity) {
  if (content->size == *capacity) {
    *capacity = *capacity * 2 + kChunk;
    content->bytes = realloc(content->bytes, *capacity);
    if (content->bytes == NULL)
      exit(1);
  }
  size_t room = *capacity - content->size;
  return room < kChunk ? room : kChunk;
}

/* The first item of the exchange file, the phone definition path: quoted, or up to the first
 * comma or line break. Returned as a C string inside `job` (which it cuts). */
static char* firstItem(Content* job) {
  char* start = job->bytes;
  char* end = job->bytes + job->size;
  while (start < end && (*start == ' ' || *start == '\t'))
    ++start;
  char* stop = start;
  if (start < end && *start == '"') {
    stop = ++start;
    while (stop < end && *stop != '"')
      ++stop;
  } else {
    while (stop < end && *stop != ',' && *stop != '\r' && *stop != '\n')
      ++stop;
  }
  if (stop == end)
    return NULL;
  *stop = '\0';
  return start;
}

#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

/* Paths reach Windows as UTF-16, as in the converters. */
static wchar_t* widePath(const char* path, UINT codePage) {
  int size = MultiByteToWideChar(codePage, 0, path, -1, NULL, 0);
  wchar_t* wide = size > 0 ? malloc((size_t)size * sizeof(wchar_t)) : NULL;
  if (wide == NULL || MultiByteToWideChar(codePage, 0, path, -1, wide, size) != size)
    exit(1);
  return wide;
}

typedef wchar_t* Path;

/* The exchange file's path as the command line gives it, the phone definition file's as the
 * exchange file (in Shift_JIS) gives it. */
static Path argumentPath(const char* text) { return widePath(text, CP_ACP); }
static Path itemPath(const char* text) { return widePath(text, 932); }
static void freePath(Path path) { free(path); }

static int readWhole(Path path, Content* content) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE)
    return 0;
  LARGE_INTEGER size;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    return 0;
  }
  size_t capacity = startContent(content, (size_t)size.QuadPart);
  for (;;) {
    DWORD room = (DWORD)roomFor(content, &capacity);
    DWORD got = 0;
    if (!ReadFile(file, content->bytes + content->size, room, &got, NULL)) {
      CloseHandle(file);
      return 0;
    }
    if (got == 0)
      break;
    content->size += got;
  }
  CloseHandle(file);
  return 1;
}

/* `name` + ".new" + the process number + ".0", the converters' first name for the new file. */
static wchar_t* temporaryName(const wchar_t* name) {
  wchar_t digits[16];
  size_t count = 0;
  for (DWORD id = GetCurrentProcessId(); count == 0 || id > 0; id /= 10)
    digits[count++] = (wchar_t)(L'0' + id % 10);
  size_t length = wcslen(name);
  wchar_t* temporary = malloc((length + count + 7) * sizeof(wchar_t));
  if (temporary == NULL)
    exit(1);
  wcscpy(temporary, name);
  wcscat(temporary, L".new");
  size_t at = length + 4;
  while (count > 0)
    temporary[at++] = digits[--count];
  wcscpy(temporary + at, L".0");
  return temporary;
}

static int replaceWith(Path name, size_t answerBytes) {
  if (GetFileAttributesW(name) == INVALID_FILE_ATTRIBUTES)
    return 0;
  wchar_t* temporary = temporaryName(name);
  HANDLE file =
      CreateFileW(temporary, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    free(temporary);
    return 0;
  }
  int written = 1;
  while (written && answerBytes > 0) {
    DWORD piece = answerBytes < kChunk ? (DWORD)answerBytes : kChunk;
    DWORD put = 0;
    written = WriteFile(file, block, piece, &put, NULL) && put > 0;
    answerBytes -= put;
  }
  written = written && FlushFileBuffers(file);
  written = CloseHandle(file) && written;
  const DWORD kMove = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  int moved = written && MoveFileExW(temporary, name, kMove);
  if (!moved)
    DeleteFileW(temporary);
  free(temporary);
  return moved;
}

#else

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

typedef const char* Path; /* the bytes as they come, as the converters pass them on */

static Path argumentPath(const char* text) { return text; }
static Path itemPath(const char* text) { return text; }
static void freePath(Path path) { (void)path; }

static int readWhole(Path path, Content* content) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return 0;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return 0;
  }
  size_t capacity = startContent(content, (size_t)info.st_size);
  for (;;) {
    size_t room = roomFor(content, &capacity);
    ssize_t got = read(fd, content->bytes + content->size, room);
    if (got <= 0) {
      close(fd);
      return got == 0;
    }
    content->size += (size_t)got;
  }
}

static int writeAll(int fd, size_t answerBytes) {
  /* The converters ignore SIGXFSZ while they write, so a file size limit fails the write. */
  struct sigaction ignore, previous;
  memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  int written = 1;
  while (written && answerBytes > 0) {
    ssize_t put = write(fd, block, answerBytes < kChunk ? answerBytes : kChunk);
    written = put > 0;
    if (written)
      answerBytes -= (size_t)put;
  }
  sigaction(SIGXFSZ, &previous, NULL);
  return written;
}

static int replaceWith(Path name, size_t answerBytes) {
  struct stat old, fresh;
  if (lstat(name, &old) != 0 || access(name, W_OK) != 0)
    return 0;
  char* temporary = malloc(strlen(name) + 8);
  if (temporary == NULL)
    return 0;
  strcpy(temporary, name);
  strcat(temporary, ".XXXXXX");
  int fd = mkostemp(temporary, O_CLOEXEC);
  if (fd < 0) {
    free(temporary);
    return 0;
  }
  /* The new file takes the old one's mode (its owner is ours already, as in the bench). */
  int written = fstat(fd, &fresh) == 0 && fchmod(fd, old.st_mode & 0777) == 0;
  written = written && writeAll(fd, answerBytes) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  int moved = written && rename(temporary, name) == 0;
  if (!moved)
    unlink(temporary);
  free(temporary);
  return moved;
}

#endif

int main(int argc, char** argv) {
  if (argc != 3)
    return 2;
  const size_t answerBytes = strtoull(argv[2], NULL, 10);
  memset(block, 'x', sizeof block);
  Path path = argumentPath(argv[1]);
  Content job = {NULL, 0}, profile = {NULL, 0};
  const char* item = readWhole(path, &job) ? firstItem(&job) : NULL;
  Path definition = item ? itemPath(item) : NULL;
  int done = definition && readWhole(definition, &profile) && replaceWith(path, answerBytes);
  free(job.bytes);
  free(profile.bytes);
  freePath(definition);
  freePath(path);
  return done ? 0 : 1;
}
