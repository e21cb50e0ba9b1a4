// A test module whose cases fork, change the current folder or quick_exit (POSIX only).
//
// The tree it adds:
//   QuickExit  Fails (a failed check), Exit (std::quick_exit(0)), After (passes; never reached)
//   Killed     Fails, Exit (SIGKILL to itself, which no handler sees), After
//   Fork    Fails (a failed check), Returns (forks; the child returns from the body as the parent
//           does, which waits for it), After (passes)
//   Folder  Changes (changes the current folder to its parent), After (passes)
//   LeafKilled  Leaves (two subcases: the first passes; the second writes a line, then SIGKILL to
//               itself), After (passes; never reached)
//   LeafHangs   Leaves (two subcases: the first passes; the second waits for ever), After (passes;
//               never reached)
#include <csignal>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

#include <Vorn/VornUnitTesting.h>

namespace {

class Case : public Vorn::TestCaseBase {
 public:
  Case(const char* name, void (*body)(Vorn::TestContext&)) : TestCaseBase(name), body_(body) {}
  void Execute(Vorn::TestContext& context) override { body_(context); }

 private:
  void (*body_)(Vorn::TestContext&);
};

void Fails(Vorn::TestContext&) { Vorn::ThrowTestFailure("fails first", "Posix.cpp", 1, "Fails"); }

void Passes(Vorn::TestContext&) {}

void Returns(Vorn::TestContext&) {
  const pid_t child = fork();
  if (child > 0) {
    int status = 0;
    waitpid(child, &status, 0);
  }
}

void QuickExit(Vorn::TestContext&) { std::quick_exit(0); }

void Kill(Vorn::TestContext&) { std::raise(SIGKILL); }

void Changes(Vorn::TestContext&) {
  if (chdir("..") != 0) Vorn::ThrowTestFailure("chdir failed", "Posix.cpp", 2, "Changes");
}

Vorn::Test* MakeFork() {
  auto* suite = new Vorn::TestSuite("Fork");
  suite->AddTest(new Case("Fails", &Fails));
  suite->AddTest(new Case("Returns", &Returns));
  suite->AddTest(new Case("After", &Passes));
  return suite;
}

Vorn::Test* MakeEnding(const char* name, void (*exit)(Vorn::TestContext&)) {
  auto* suite = new Vorn::TestSuite(name);
  suite->AddTest(new Case("Fails", &Fails));
  suite->AddTest(new Case("Exit", exit));
  suite->AddTest(new Case("After", &Passes));
  return suite;
}

Vorn::Test* MakeQuickExit() { return MakeEnding("QuickExit", &QuickExit); }
Vorn::Test* MakeKilled() { return MakeEnding("Killed", &Kill); }

Vorn::Test* MakeFolder() {
  auto* suite = new Vorn::TestSuite("Folder");
  suite->AddTest(new Case("Changes", &Changes));
  suite->AddTest(new Case("After", &Passes));
  return suite;
}

// What a leaf writes is out before the process dies of a signal no handler sees, also when the
// leaf before it just ended.
VORN_TEST("LeafKilled", Leaves) {
  VORN_SUBCASE("first") {}
  VORN_SUBCASE("second") {
    context.TraceOut() << u"the second leaf runs" << std::endl;
    std::raise(SIGKILL);
  }
}

VORN_TEST("LeafKilled", After) {}

// A leaf that never ends, after one that passed: the timeout names the case.
VORN_TEST("LeafHangs", Leaves) {
  VORN_SUBCASE("first") {}
  VORN_SUBCASE("second") {
    for (;;) pause();
  }
}

VORN_TEST("LeafHangs", After) {}

const Vorn::TestRegistration registerFork("Fork", &MakeFork);
const Vorn::TestRegistration registerFolder("Folder", &MakeFolder);
const Vorn::TestRegistration registerQuickExit("QuickExit", &MakeQuickExit);
const Vorn::TestRegistration registerKilled("Killed", &MakeKilled);

}  // namespace
