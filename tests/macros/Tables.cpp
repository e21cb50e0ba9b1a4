// A table of rows, one test case each, named by the rows.
//
// The tree it adds:
//   Table
//     Digits    zero, seven, max, café
#include <Vorn/VornUnitTesting.h>

#include <string>

namespace {

struct DigitsRow {
  const char* name;
  const char* text;
  long value;
};

const DigitsRow kDigits[] = {
    {"zero", "0", 0},
    {"seven", "7", 7},
    {"max", "2147483647", 2147483647},
    {"café", "12", 21},
};

VORN_TEST_TABLE("Table.Digits", kDigits, row) {
  context.TraceOut() << Vorn::UTF8(row.name) << u" reads " << Vorn::UTF8(row.text) << std::endl;
  VORN_CHECK_EQ(std::stol(row.text), row.value);
}

}  // namespace
