// A test module whose cases fork or change the current folder (POSIX only).
//
// The tree it adds:
//   Fork    Fails (a failed check), Returns (forks; the child returns from the body as the parent
//           does, which waits for it), After (passes)
//   Folder  Changes (changes the current folder to its parent), After (passes)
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

void Fails(Vorn::TestContext&) { Vorn::ThrowTestFailure("fails first", "Fork.cpp", 1, "Fails"); }

void Passes(Vorn::TestContext&) {}

void Returns(Vorn::TestContext&) {
  const pid_t child = fork();
  if (child > 0) {
    int status = 0;
    waitpid(child, &status, 0);
  }
}

void Changes(Vorn::TestContext&) {
  if (chdir("..") != 0) Vorn::ThrowTestFailure("chdir failed", "Fork.cpp", 2, "Changes");
}

Vorn::Test* MakeFork() {
  auto* suite = new Vorn::TestSuite("Fork");
  suite->AddTest(new Case("Fails", &Fails));
  suite->AddTest(new Case("Returns", &Returns));
  suite->AddTest(new Case("After", &Passes));
  return suite;
}

Vorn::Test* MakeFolder() {
  auto* suite = new Vorn::TestSuite("Folder");
  suite->AddTest(new Case("Changes", &Changes));
  suite->AddTest(new Case("After", &Passes));
  return suite;
}

const Vorn::TestRegistration registerFork("Fork", &MakeFork);
const Vorn::TestRegistration registerFolder("Folder", &MakeFolder);

}  // namespace
