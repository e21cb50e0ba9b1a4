// A test module whose case leaves a thread behind that fails an expectation and a check after the
// case ended, while the next case runs.
//
// The tree it adds:
//   Late      Starts (starts the thread), Runs (lets it fail, waits for it, passes)
#include <future>
#include <thread>

#include <Vorn/VornUnitTesting.h>

// The messages name this file alone, wherever the tree is built.
#line 13 "LateFailureModule.cpp"

namespace {

// Runs lets the thread go on, and the thread tells Runs when it has failed.
std::promise<void> go;
std::promise<void> done;

}  // namespace

VORN_TEST("Late", Starts) {
  std::thread([] {
    go.get_future().wait();
    VORN_EXPECT_EQ(1 + 1, 3);
    try {
      VORN_INFO("after " << 2 << " cases");
      VORN_CHECK(1 > 2);
    } catch (const Vorn::TestFailure&) {
      // The thread's own code catches what a check throws here.
    }
    done.set_value();
  }).detach();
}

VORN_TEST("Late", Runs) {
  std::future<void> failed = done.get_future();
  go.set_value();
  failed.wait();
}
