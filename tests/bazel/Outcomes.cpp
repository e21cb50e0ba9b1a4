// The test module of the Bazel checks: one suite for each way a Bazel test can end.
//
// The tree it adds:
//   Fails    One .. Six (pass), Wrong (fails a check), Seven (passes)
//   Flaky    One .. Six (pass), Once (fails the first time it runs, then passes)
//   Crashes  One .. Six (pass), Segv (writes through a null pointer), Seven (passes)
//   Hangs    One .. Six (pass), Sleeps (sleeps for an hour), Seven (passes)
// Once remembers its first run in the file FailedOnce in the folder VORN_BAZEL_MARKERS names, which
// outlives Bazel's attempts; without the variable it fails every time.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <Vorn/VornUnitTesting.h>

namespace {

// The cases that pass, in each suite before the one that does not.
struct Passing {
  const char* name;
};
const Passing kPassing[] = {{"One"}, {"Two"}, {"Three"}, {"Four"}, {"Five"}, {"Six"}};

VORN_TEST_TABLE("Fails", kPassing, row) { static_cast<void>(row); }
VORN_TEST("Fails", Wrong) { VORN_CHECK_EQ(1 + 1, 3); }
VORN_TEST("Fails", Seven) {}

VORN_TEST_TABLE("Flaky", kPassing, row) { static_cast<void>(row); }
VORN_TEST("Flaky", Once) {
  const char* const markers = std::getenv("VORN_BAZEL_MARKERS");
  VORN_CHECK(markers != nullptr);
  const std::string marker = std::string(markers) + "/FailedOnce";
  const bool failedBefore = std::ifstream(marker).good();
  if (!failedBefore) std::ofstream(marker) << "failed once\n";
  VORN_CHECK(failedBefore);
}

VORN_TEST_TABLE("Crashes", kPassing, row) { static_cast<void>(row); }
VORN_TEST("Crashes", Segv) {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}
VORN_TEST("Crashes", Seven) {}

VORN_TEST_TABLE("Hangs", kPassing, row) { static_cast<void>(row); }
VORN_TEST("Hangs", Sleeps) { std::this_thread::sleep_for(std::chrono::hours(1)); }
VORN_TEST("Hangs", Seven) {}

}  // namespace
