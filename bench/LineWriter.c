/* The baseline of a listing: N names written as "S<s>.t<j>" lines, one write per line. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const long count = argc > 1 ? atol(argv[1]) : 1000;
  char line[64];
  for (long i = 0; i < count; ++i) {
    const int length = snprintf(line, sizeof line, "S%ld.t%ld\n", i / 100, i % 100);
    if (write(1, line, (size_t)length) != length) return 1;
  }
  return 0;
}
