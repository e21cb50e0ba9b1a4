// A test module whose cases crash the process.
//
// The tree it adds:
//   Crash   Before (writes a line and passes), Segv (writes without a line end, then writes
//           through a null pointer), Abort (abort()), Fpe (divides by zero), Stack (recurses until
//           the stack overflows), After (passes; never reached)
#include <cstdlib>

#include <Vorn/VornUnitTesting.h>

namespace {

// A test case whose body is a plain function.
class Case : public Vorn::TestCaseBase {
 public:
  Case(const char* name, void (*body)(Vorn::TestContext&)) : TestCaseBase(name), body_(body) {}
  void Execute(Vorn::TestContext& context) override { body_(context); }

 private:
  void (*body_)(Vorn::TestContext&);
};

void Before(Vorn::TestContext& context) { context.TraceOut() << u"before the crash" << std::endl; }

void Segv(Vorn::TestContext& context) {
  // Still in the console's buffer when the crash comes: the crash report writes it out.
  context.TraceOut() << u"about to crash";
  // A volatile write through a volatile pointer: no build type may drop it.
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

void Abort(Vorn::TestContext&) { std::abort(); }

// An integer division by zero: SIGFPE on POSIX systems, EXCEPTION_INT_DIVIDE_BY_ZERO on Windows.
// Both operands volatile, so that no build type can work the quotient out without dividing.
void Fpe(Vorn::TestContext&) {
  volatile int one = 1;
  volatile int zero = 0;
  volatile int quotient = one / zero;
  static_cast<void>(quotient);
}

// Deeper than any stack; the volatile array keeps each frame.
int Recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == 1 << 30) return frame[0];
  return Recurse(depth + 1) + frame[0];
}

void Stack(Vorn::TestContext& context) { context.TraceOut() << Recurse(0); }

void After(Vorn::TestContext&) {}

Vorn::Test* MakeCrash() {
  auto* crash = new Vorn::TestSuite("Crash");
  crash->AddTest(new Case("Before", &Before));
  crash->AddTest(new Case("Segv", &Segv));
  crash->AddTest(new Case("Abort", &Abort));
  crash->AddTest(new Case("Fpe", &Fpe));
  crash->AddTest(new Case("Stack", &Stack));
  crash->AddTest(new Case("After", &After));
  return crash;
}

const Vorn::TestRegistration registerCrash("Crash", &MakeCrash);

}  // namespace
