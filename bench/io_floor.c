/* The I/O floor of a page: reads a table file whole and writes as many bytes as
 * its page has, in the page writer's way (a temporary file beside the target,
 * renamed over it; with --fsync flushed first, as the page writer does: the
 * writeback of every 8 MiB started as soon as they are written, the file and
 * then its folder flushed).
 *
 *   io_floor [--fsync] TABLE PAGE_BYTES OUT */
#define _GNU_SOURCE
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  int flush = 0;
  if (argc > 1 && strcmp(argv[1], "--fsync") == 0) {
    flush = 1;
    ++argv;
    --argc;
  }
  if (argc != 4) {
    fputs("usage: io_floor [--fsync] TABLE PAGE_BYTES OUT\n", stderr);
    return 2;
  }
  static char buffer[1 << 20];
  const int in = open(argv[1], O_RDONLY);
  if (in < 0) {
    perror(argv[1]);
    return 1;
  }
  ssize_t got;
  unsigned long sum = 0;
  while ((got = read(in, buffer, sizeof buffer)) > 0) sum += (unsigned char)buffer[got - 1];
  close(in);

  char temp[4096];
  snprintf(temp, sizeof temp, "%s.floor-tmp", argv[3]);
  const int out = open(temp, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    perror(temp);
    return 1;
  }
  memset(buffer, 'x' + (int)(sum & 1), sizeof buffer);
  const long long step = 8LL << 20;
  long long written = 0, writeback_from = 0;
  for (long long left = atoll(argv[2]); left > 0;) {
    const ssize_t n = write(out, buffer, left < (long long)sizeof buffer ? (size_t)left : sizeof buffer);
    if (n <= 0) {
      perror(temp);
      return 1;
    }
    left -= n;
    written += n;
    if (flush && written - writeback_from >= step) {
      sync_file_range(out, writeback_from, written - writeback_from, SYNC_FILE_RANGE_WRITE);
      writeback_from = written;
    }
  }
  if ((flush && fsync(out) != 0) || close(out) != 0 || rename(temp, argv[3]) != 0) {
    perror(argv[3]);
    return 1;
  }
  if (flush) {
    const int folder = open(dirname(temp), O_RDONLY | O_DIRECTORY);
    if (folder < 0 || fsync(folder) != 0) {
      perror(temp);
      return 1;
    }
    close(folder);
  }
  return 0;
}
