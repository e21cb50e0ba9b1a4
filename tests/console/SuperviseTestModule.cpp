// A test module whose cases end the process, hang, or crash outside of a case.
//
// The tree it adds:
//   Exit        Fails (a failed check), Exit (std::exit(0)), After (passes; never reached)
//   RawExit     Fails, Exit (std::_Exit(0)), After
//   Hang        Before (writes a line and passes), Forever (sleeps without end), After
//   Pipe        Wait (waits long enough for a reader that takes the first line to go), After
//   Listener    Crashes (adds a run listener that crashes at the end of the run), After
//   Background  Crashes (adds a run listener that, at the end of the run, starts a thread that
//               crashes, and waits for it), After
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <Vorn/VornUnitTesting.h>

namespace {

class Case : public Vorn::TestCaseBase {
 public:
  Case(const char* name, void (*body)(Vorn::TestContext&)) : TestCaseBase(name), body_(body) {}
  void Execute(Vorn::TestContext& context) override { body_(context); }

 private:
  void (*body_)(Vorn::TestContext&);
};

void Fails(Vorn::TestContext&) {
  Vorn::ThrowTestFailure("fails first", "Supervise.cpp", 1, "Fails");
}

void Passes(Vorn::TestContext&) {}

void Exit(Vorn::TestContext&) { std::exit(0); }

void RawExit(Vorn::TestContext&) { std::_Exit(0); }

void Before(Vorn::TestContext& context) { context.TraceOut() << u"before the hang" << std::endl; }

void Forever(Vorn::TestContext&) {
  while (true) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Writes nothing itself, so that the report does not depend on when the reader went.
void Wait(Vorn::TestContext&) { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

void Crash() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

// Crashes when the run it hears ends, after every case did: itself, or on a thread of its own.
class CrashingListener : public Vorn::TestListener {
 public:
  explicit CrashingListener(bool onThread) : onThread_(onThread) {}
  void OnRunEnd(const Vorn::RunSummary&) override {
    if (onThread_) {
      std::thread(&Crash).join();
    } else {
      Crash();
    }
  }

 private:
  bool onThread_;
};

void AddsCrashingListener(Vorn::TestContext&) {
  static CrashingListener listener(false);
  Vorn::TestDriver::Instance()->AddListener(&listener);
}

void AddsListenerWithCrashingThread(Vorn::TestContext&) {
  static CrashingListener listener(true);
  Vorn::TestDriver::Instance()->AddListener(&listener);
}

Vorn::Test* MakeEnding(const char* name, void (*exit)(Vorn::TestContext&)) {
  auto* suite = new Vorn::TestSuite(name);
  suite->AddTest(new Case("Fails", &Fails));
  suite->AddTest(new Case("Exit", exit));
  suite->AddTest(new Case("After", &Passes));
  return suite;
}

Vorn::Test* MakeExit() { return MakeEnding("Exit", &Exit); }
Vorn::Test* MakeRawExit() { return MakeEnding("RawExit", &RawExit); }

Vorn::Test* MakeHang() {
  auto* suite = new Vorn::TestSuite("Hang");
  suite->AddTest(new Case("Before", &Before));
  suite->AddTest(new Case("Forever", &Forever));
  suite->AddTest(new Case("After", &Passes));
  return suite;
}

Vorn::Test* MakePipe() {
  auto* suite = new Vorn::TestSuite("Pipe");
  suite->AddTest(new Case("Wait", &Wait));
  suite->AddTest(new Case("After", &Passes));
  return suite;
}

Vorn::Test* MakeListener() {
  auto* suite = new Vorn::TestSuite("Listener");
  suite->AddTest(new Case("Crashes", &AddsCrashingListener));
  suite->AddTest(new Case("After", &Passes));
  return suite;
}

const Vorn::TestRegistration registerExit("Exit", &MakeExit);
const Vorn::TestRegistration registerRawExit("RawExit", &MakeRawExit);
const Vorn::TestRegistration registerHang("Hang", &MakeHang);
const Vorn::TestRegistration registerPipe("Pipe", &MakePipe);
Vorn::Test* MakeBackground() {
  auto* suite = new Vorn::TestSuite("Background");
  suite->AddTest(new Case("Crashes", &AddsListenerWithCrashingThread));
  suite->AddTest(new Case("After", &Passes));
  return suite;
}

const Vorn::TestRegistration registerListener("Listener", &MakeListener);
const Vorn::TestRegistration registerBackground("Background", &MakeBackground);

}  // namespace
