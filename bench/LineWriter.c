/* The floor of output flushed at every line: N names written as "S<s>.t<j>" lines, one write per
 * line (a listing), or with "run", the two flushed writes of each case of a run: its "Running:"
 * line, then its log block. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const long count = argc > 1 ? atol(argv[1]) : 1000;
  const int runs = argc > 2 && strcmp(argv[2], "run") == 0;
  char line[160];
  for (long i = 0; i < count; ++i) {
    const long suite = i / 100, test = i % 100;
    if (runs) {
      int length = snprintf(line, sizeof line, "Running: S%ld.t%ld\n", suite, test);
      if (write(1, line, (size_t)length) != length) return 1;
      length = snprintf(line, sizeof line,
                        "Test: root.S%ld.t%ld\nElapsed Time: 1234 clock ticks.\n\n", suite, test);
      if (write(1, line, (size_t)length) != length) return 1;
    } else {
      const int length = snprintf(line, sizeof line, "S%ld.t%ld\n", suite, test);
      if (write(1, line, (size_t)length) != length) return 1;
    }
  }
  return 0;
}
