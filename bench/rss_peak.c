/* Runs a command and reports its peak memory, the anonymous part (heap,
 * stacks: what the process itself holds) apart from the file-backed one
 * (mapped tables, which the kernel may drop at any time): /proc/PID/status is
 * read every 2 ms while it runs. Writes one line to OUT:
 *   <max RSS kB> <peak RssAnon kB> <peak RssFile kB> <exit status>
 * the first from the kernel's own count (as /usr/bin/time gives it).
 *
 *   rss_peak OUT COMMAND [ARG...] */
#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long Field(const char* status, const char* name) {
  const char* at = strstr(status, name);
  return at ? atol(at + strlen(name)) : 0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fputs("usage: rss_peak OUT COMMAND [ARG...]\n", stderr);
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    perror("fork");
    return 1;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    perror(argv[2]);
    _exit(127);
  }
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", (int)child);
  long anon = 0, file = 0;
  int status = 0;
  struct rusage usage;
  for (;;) {
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    if (done < 0) {
      perror("wait4");
      return 1;
    }
    FILE* f = fopen(path, "r");
    if (f) {
      char text[4096];
      const size_t n = fread(text, 1, sizeof text - 1, f);
      fclose(f);
      text[n] = 0;
      const long a = Field(text, "RssAnon:");
      const long b = Field(text, "RssFile:");
      if (a > anon) anon = a;
      if (b > file) file = b;
    }
    const struct timespec pause = {0, 2000000};
    nanosleep(&pause, NULL);
  }
  FILE* out = fopen(argv[1], "w");
  if (!out) {
    perror(argv[1]);
    return 1;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  fprintf(out, "%ld %ld %ld %d\n", usage.ru_maxrss, anon, file, code);
  fclose(out);
  return code;
}
