/* Runs a program once and reports what that run used, for bench/measure.py:
 *
 *   bench_child_usage PROGRAM [ARGUMENT...]
 *
 * prints one line on its standard output, "USER_US SYS_US MAXRSS_KIB WALL_US STATUS": the
 * child's user and system CPU time in microseconds and its peak resident memory (from the
 * rusage of wait4), the wall time from start to exit, and the exit status (128 + the signal
 * when a signal ended it). The child's own standard output goes to /dev/null.
 *
 * Linux counts in a child's peak memory the memory image that exec replaced, which for a
 * child of the Python script is the script's whole size. Started from this small, statically
 * linked program instead, the child's peak is its own. */
#define _GNU_SOURCE /* F_DUPFD_CLOEXEC with -std=c11 */

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static long long microseconds(struct timeval time) {
  return (long long)time.tv_sec * 1000000 + time.tv_usec;
}

static long long elapsedMicroseconds(struct timespec start, struct timespec end) {
  return (long long)(end.tv_sec - start.tv_sec) * 1000000 + (end.tv_nsec - start.tv_nsec) / 1000;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: bench_child_usage PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  int report = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  int null = open("/dev/null", O_WRONLY);
  if (report < 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0)
    return 2;
  close(null);
  /* Ahead of the other work on a shared machine where we may (as root); else no change. */
  setpriority(PRIO_PROCESS, 0, -10);

  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child;
  int error = posix_spawnp(&child, argv[1], NULL, NULL, argv + 1, environ);
  if (error != 0) {
    fprintf(stderr, "bench_child_usage: %s: %s\n", argv[1], strerror(error));
    return 2;
  }
  int status;
  struct rusage usage;
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR)
      return 2;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  dprintf(report, "%lld %lld %ld %lld %d\n", microseconds(usage.ru_utime),
          microseconds(usage.ru_stime), usage.ru_maxrss, elapsedMicroseconds(start, end),
          exitStatus);
  return 0;
}
