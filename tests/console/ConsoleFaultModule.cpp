// A test module for the console's fault tests (Linux): test bodies that write a great deal, make
// standard output non-blocking, fill it up and free it again, break the stream, or open a file.
//
// The tree it adds:
//   Disk     Fill (standard output to /dev/full), Free (standard output back)
//   Files    Open (opens the file named by VORN_CONSOLE_TEST_FILE and keeps it open)
//   Output   Large (10^7 units, no line end), NonBlocking (standard output non-blocking),
//            Break (the stream bad, as a failed insertion leaves it)
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ios>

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

void Check(bool condition, const char* text) {
  if (!condition) Vorn::ThrowTestFailure(text, "ConsoleFaultModule", 0, "Execute");
}

// Where Disk.Fill keeps standard output while it points at the full device.
int savedOutput = -1;

void Fill(Vorn::TestContext&) {
  const int full = open("/dev/full", O_WRONLY);
  Check(full >= 0, "open(\"/dev/full\")");
  savedOutput = dup(1);
  Check(savedOutput >= 0 && dup2(full, 1) == 1, "dup2(full, 1)");
  close(full);
}

void Free(Vorn::TestContext&) {
  Check(savedOutput >= 0 && dup2(savedOutput, 1) == 1, "dup2(saved, 1)");
  close(savedOutput);
  savedOutput = -1;
}

void Open(Vorn::TestContext&) {
  const char* path = std::getenv("VORN_CONSOLE_TEST_FILE");
  Check(path != nullptr, "VORN_CONSOLE_TEST_FILE is set");
  // Kept open to the end of the process, as a test's log file may be.
  Check(open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) >= 0, "open(VORN_CONSOLE_TEST_FILE)");
}

// Ten million units in pieces of a thousand, without a line end.
void Large(Vorn::TestContext& context) {
  static char16_t piece[1000];
  for (char16_t& unit : piece) unit = u'x';
  for (int i = 0; i < 10000; ++i) context.TraceOut().write(piece, 1000);
}

void NonBlocking(Vorn::TestContext&) {
  Check(fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK) == 0, "fcntl(1, O_NONBLOCK)");
}

void Break(Vorn::TestContext& context) { context.TraceOut().setstate(std::ios::badbit); }

Vorn::Test* MakeDisk() {
  auto* disk = new Vorn::TestSuite("Disk");
  disk->AddTest(new Case("Fill", &Fill));
  disk->AddTest(new Case("Free", &Free));
  return disk;
}

Vorn::Test* MakeFiles() {
  auto* files = new Vorn::TestSuite("Files");
  files->AddTest(new Case("Open", &Open));
  return files;
}

Vorn::Test* MakeOutput() {
  auto* output = new Vorn::TestSuite("Output");
  output->AddTest(new Case("Large", &Large));
  output->AddTest(new Case("NonBlocking", &NonBlocking));
  output->AddTest(new Case("Break", &Break));
  return output;
}

const Vorn::TestRegistration registerDisk("Disk", &MakeDisk);
const Vorn::TestRegistration registerFiles("Files", &MakeFiles);
const Vorn::TestRegistration registerOutput("Output", &MakeOutput);

}  // namespace
