/* The least a program can do for what sfilog does with a long log, as the
 * baseline of tools/measure/sfilog_log.py: read VAL.FS of the current
 * folder, take the value of each record (their mean and the mean of the
 * last eight), add one record (the value and the date given), and write
 * VAL.FS, WOLF and the bulletin C/JQ/WWV.DAT the way the suite writes its
 * files: into a temporary file beside them, flushed to the disk, renamed
 * over the old one.
 *
 *   plain_flux_log VALUE DATE      (DATE as mm-dd-yyyy)
 *
 * The log is expected in the suite's own layout (a value, blanks, the date,
 * CR LF, values whole or with one decimal); nothing is checked. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void write_whole(const char *name, const char *bytes, size_t length) {
  char temporary[256];
  snprintf(temporary, sizeof temporary, "%s.plain-tmp", name);
  const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) exit(1);
  while (length > 0) {
    const ssize_t put = write(fd, bytes, length);
    if (put <= 0) exit(1);
    bytes += put;
    length -= (size_t)put;
  }
  if (fsync(fd) != 0 || close(fd) != 0 || rename(temporary, name) != 0) exit(1);
}

/* A record's line: the value as the suite writes it (whole, or with one
 * decimal), blanks to column 15, the date, CR LF. */
static size_t put_record(char *out, float value, const char *date, size_t date_length) {
  const long tenths = (long)(value * 10.0 + 0.5);
  int n = tenths % 10 ? sprintf(out, " %ld.%ld ", tenths / 10, tenths % 10) : sprintf(out, " %ld ", tenths / 10);
  while (n < 14) out[n++] = ' ';
  memcpy(out + n, date, date_length);
  memcpy(out + n + date_length, "\r\n", 2);
  return (size_t)n + date_length + 2;
}

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  const double value = strtod(argv[1], NULL);
  const char *date = argv[2];

  FILE *in = fopen("VAL.FS", "rb");
  if (!in) return 1;
  size_t size = 0, room = 1 << 20;
  char *log = malloc(room);
  for (;;) {
    if (room - size < (1 << 16)) log = realloc(log, room *= 2);
    const size_t got = fread(log + size, 1, room - size - 64, in);
    if (got == 0) break;
    size += got;
  }
  fclose(in);

  /* Each record written again from its value (as " 150 " or " 123.4 ",
   * blanks to column 15) and its date, then the new one. */
  char *out = malloc(size + 64);
  size_t at = 0;
  double sum = 0.0, last[8] = {0};
  long records = 0;
  for (size_t i = 0; i < size;) {
    char *end = NULL;
    const float v = strtof(log + i, &end);
    sum += v;
    last[records++ % 8] = v;
    while (*end == ' ') ++end;
    const char *line_end = memchr(end, '\n', size - (size_t)(end - log));
    const size_t next = line_end ? (size_t)(line_end - log) + 1 : size;
    at += put_record(out + at, v, end, (size_t)(log + next - end) - 2);
    i = next;
  }
  at += put_record(out + at, (float)value, date, strlen(date));
  sum += value;
  last[records++ % 8] = value;
  write_whole("VAL.FS", out, at);

  double mean8 = 0.0;
  const long kept = records < 8 ? records : 8;
  for (long k = 0; k < kept; ++k) mean8 += last[k];
  mean8 /= (double)kept;
  char wolf[64];
  const int w = snprintf(wolf, sizeof wolf, "\"F%.0f\",\"%s\"\r\n", mean8, date);
  write_whole("WOLF", wolf, (size_t)w);

  char bulletin[512];
  size_t b = 0;
  for (int k = 0; k < 5; ++k)
    b += (size_t)snprintf(bulletin + b, sizeof bulletin - b,
                          "01-xxx-1994  18   %3.0f  15   3                                        <QQ0QQQ>\r\n", value);
  write_whole("C/JQ/WWV.DAT", bulletin, b);
  printf("%ld records, mean %.1f\n", records, sum / (double)records);
  free(out);
  free(log);
  return 0;
}
