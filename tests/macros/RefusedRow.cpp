// A module with a table row whose name holds a dot: refused at installation.
#include <Vorn/VornUnitTesting.h>

namespace {

struct Row {
  const char* name;
};

const Row kRows[] = {{"fine"}, {"not.fine"}};

VORN_TEST_TABLE("Rows", kRows, row) {}

}  // namespace
