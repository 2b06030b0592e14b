/* The I/O floor of a benchmark case: what a program doing the case must at least do with files.
 *
 *   floor TABLE READS [FILE:BYTES | FILE:BYTES:r]... [-:BYTES]
 *
 * Opens and reads the whole Legendre table TABLE READS times (the programs enter the table once
 * per energy), then writes each FILE with BYTES bytes in lines of the listings' length (":r":
 * the file is read back afterwards, as contspec reads its scratch file) and BYTES bytes to
 * standard output ("-"). The bytes are lines of 79 characters and a line end. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char buf[1 << 20];

static void write_bytes(FILE *f, long n) {
  static char line[80];
  memset(line, ' ', sizeof line - 1);
  line[sizeof line - 1] = '\n';
  while (n > 0) {
    long k = n < (long)sizeof line ? n : (long)sizeof line;
    fwrite(line + sizeof line - k, 1, (size_t)k, f);
    n -= k;
  }
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: floor TABLE READS [FILE:BYTES[:r]]... [-:BYTES]\n");
    return 2;
  }
  long reads = atol(argv[2]);
  size_t total = 0;
  for (long i = 0; i < reads; ++i) {
    FILE *t = fopen(argv[1], "r");
    if (!t) {
      perror(argv[1]);
      return 2;
    }
    size_t k;
    while ((k = fread(buf, 1, sizeof buf, t)) > 0) total += k;
    fclose(t);
  }
  for (int a = 3; a < argc; ++a) {
    char name[4096];
    strncpy(name, argv[a], sizeof name - 1);
    name[sizeof name - 1] = 0;
    char *colon = strchr(name, ':');
    if (!colon) return 2;
    *colon = 0;
    long n = atol(colon + 1);
    int back = strstr(colon + 1, ":r") != NULL;
    if (strcmp(name, "-") == 0) {
      write_bytes(stdout, n);
      continue;
    }
    FILE *f = fopen(name, "w");
    if (!f) {
      perror(name);
      return 2;
    }
    write_bytes(f, n);
    fclose(f);
    if (back) {
      f = fopen(name, "r");
      size_t k;
      while ((k = fread(buf, 1, sizeof buf, f)) > 0) total += k;
      fclose(f);
    }
  }
  return total == 0 && reads > 0;
}
