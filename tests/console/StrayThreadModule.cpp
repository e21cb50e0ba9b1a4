// A test module whose case leaves a thread running inside the module's code, never joined.
//
// The tree it adds:
//   Stray     Thread (starts the thread), Passes
// It writes no UTF-16 stream, so that it holds no symbol that would keep the loader from
// unloading it: unloaded under the thread, it would pull the code from under it.
#include <atomic>
#include <thread>

#include <Vorn/Test.h>
#include <Vorn/TestRegistry.h>
#include <Vorn/TestSuite.h>

namespace {

// A passing case, or one whose body starts the thread. The tests' own helpers are not used: they
// bring in stream symbols that would keep the loader from unloading the module.
class Case : public Vorn::TestCaseBase {
 public:
  Case(const char* name, bool starts) : Vorn::TestCaseBase(name), starts_(starts) {}
  void Execute(Vorn::TestContext&) override;

 private:
  bool starts_;
};

// Counts the stray thread's rounds, so that its loop is not empty.
std::atomic<unsigned long> strayRounds{0};

void Case::Execute(Vorn::TestContext&) {
  if (!starts_) return;
  // It spins rather than sleeps, so that it is almost always in this module's code; it ends with
  // the process, which is moments away.
  std::thread([] {
    for (;;) {
      strayRounds.fetch_add(1, std::memory_order_relaxed);
      std::this_thread::yield();
    }
  }).detach();
}

Vorn::Test* MakeStray() {
  auto* stray = new Vorn::TestSuite("Stray");
  stray->AddTest(new Case("Thread", true));
  stray->AddTest(new Case("Passes", false));
  return stray;
}

const Vorn::TestRegistration registerStray("Stray", &MakeStray);

}  // namespace
