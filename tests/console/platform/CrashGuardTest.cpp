// The crash guard: the callback runs once, what it writes arrives, the process still dies of the
// signal, and the previous handling comes back.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <ConsolePlatform/CrashGuard.h>

namespace {

// Lets child processes die of a signal and checks the two traces they leave: the line on standard
// error, matched by the death test, and the file, read back by the parent. WriteLastWords produces
// both, reaching the file through the Scene that is handed to the guard as plain data. The fixture
// skips a test when no guard can take hold, and derives the file name from the test name, so
// parent and child agree on it. The last two tests stay in one process and look at the signal
// handling and at CrashFile directly.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the callback writes: a line on standard error and a file in pieces.
struct Scene {
  // Not owned, and read only when a crash calls the callback; guards that never see a crash are
  // therefore given a null pointer instead of a Scene.
  vorn_console::platform::CrashFile* file;
};

// Runs while the process is dying of a signal, so it allocates nothing itself: the length is
// counted by hand and the pieces are put together on the stack.
void WriteLastWords(const char* how, void* data) noexcept {
  std::size_t size = 0;
  while (how[size] != '\0') ++size;
  // Each piece carries its length without the terminating null. For "SIGBUS (bus error)" that is 9
  // + 18 + 1 = 28 bytes.
  const vorn_console::platform::CrashPiece line[] = {{"crashed: ", 9}, {how, size}, {"\n", 1}};
  vorn_console::platform::WriteAllAfterCrash(2, line, 3);
  vorn_console::platform::CrashFile& file = *static_cast<Scene*>(data)->file;
  if (!file.Begin()) return;
  file.Add("<", 1);
  file.Add(how, size);
  // An empty piece between others must leave no trace; the tests expect the closing bracket right
  // after the name.
  file.Add("", 0);
  file.Add(">", 1);
  file.End();
}

class CrashGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // In this style the child is a fresh run of the test program, not a bare fork, so SetUp runs
    // in the child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
      // Made only to ask whether a guard becomes active. It ends with this block, so the test body
      // starts with the former handling in place.
      const vorn_console::platform::CrashGuard probe(&WriteLastWords, nullptr);
      if (!vorn_console::platform::CrashGuard::Active())
        GTEST_SKIP() << "the sanitizer owns the signals";
    }
    // Each test a file of its own: ctest runs them side by side.
    path_ = std::string("crash-guard-test-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    // A parameterized test is named like "CallBackThenDieOfTheSameSignal/SIGBUS"; left as it is,
    // the slash would make the first part a folder.
    for (char& c : path_) {
      if (c == '/') c = '-';
    }
    // A file left by an earlier run could otherwise pass for what this crash wrote.
    std::remove(path_.c_str());
  }

  std::string path_;
};

struct SignalRow {
  int signal;
  // How the callback is told of it, and the same as a regular expression.
  const char* how;
  const char* pattern;
};

// GoogleTest finds this overload by the argument's type and shows the signal's name in messages
// instead of the raw bytes of the row.
void PrintTo(const SignalRow& row, std::ostream* os) { *os << row.how; }

class CrashGuardSignals : public CrashGuardTest, public ::testing::WithParamInterface<SignalRow> {};

TEST_P(CrashGuardSignals, CallBackThenDieOfTheSameSignal) {
  const SignalRow& row = GetParam();
  vorn_console::platform::CrashFile file(path_);
  Scene scene{&file};
  // The block runs in the child alone, so the parent never has a guard. Both anchors make the one
  // line the whole of standard error: a second call of the callback would add a line and fail the
  // match.
  EXPECT_EXIT(
      {
        const vorn_console::platform::CrashGuard guard(&WriteLastWords, &scene);
        raise(row.signal);
      },
      ::testing::KilledBySignal(row.signal), std::string("^crashed: ") + row.pattern + "\n$");
  EXPECT_EQ(Read(path_), std::string("<") + row.how + ">");
  std::remove(path_.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CrashGuardSignals,
    ::testing::Values(
        SignalRow{SIGSEGV, "SIGSEGV (segmentation fault)", "SIGSEGV \\(segmentation fault\\)"},
        SignalRow{SIGBUS, "SIGBUS (bus error)", "SIGBUS \\(bus error\\)"},
        SignalRow{SIGFPE, "SIGFPE (floating-point exception)",
                  "SIGFPE \\(floating-point exception\\)"},
        SignalRow{SIGILL, "SIGILL (illegal instruction)", "SIGILL \\(illegal instruction\\)"},
        SignalRow{SIGABRT, "SIGABRT (aborted)", "SIGABRT \\(aborted\\)"}),
    [](const ::testing::TestParamInfo<SignalRow>& info) {
      // Test names may not hold spaces or parentheses, so "SIGBUS (bus error)" is cut at the first
      // space to "SIGBUS".
      const std::string how = info.param.how;
      return how.substr(0, how.find(' '));
    });

TEST_F(CrashGuardTest, AFaultOfTheCodeItselfIsCaught) {
  vorn_console::platform::CrashFile file(path_);
  Scene scene{&file};
  EXPECT_EXIT(
      {
        const vorn_console::platform::CrashGuard guard(&WriteLastWords, &scene);
        // A volatile write through a volatile pointer: no build type may drop it.
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
      },
      ::testing::KilledBySignal(SIGSEGV), "^crashed: SIGSEGV \\(segmentation fault\\)\n$");
  EXPECT_EQ(Read(path_), "<SIGSEGV (segmentation fault)>");
}

TEST_F(CrashGuardTest, TheHandlingBeforeComesBackAndASecondGuardChangesNothing) {
  struct sigaction before {};
  // With a null new action, sigaction only reads the current handling.
  sigaction(SIGSEGV, nullptr, &before);
  {
    const vorn_console::platform::CrashGuard first(&WriteLastWords, nullptr);
    struct sigaction guarded {};
    sigaction(SIGSEGV, nullptr, &guarded);
    EXPECT_NE(guarded.sa_sigaction, before.sa_sigaction);
    { const vorn_console::platform::CrashGuard second(&WriteLastWords, nullptr); }
    // The second guard has already ended here, and its end must not take away the handling that
    // the first one set.
    EXPECT_TRUE(vorn_console::platform::CrashGuard::Active());
    struct sigaction still {};
    sigaction(SIGSEGV, nullptr, &still);
    EXPECT_EQ(still.sa_sigaction, guarded.sa_sigaction);
  }
  EXPECT_FALSE(vorn_console::platform::CrashGuard::Active());
  struct sigaction after {};
  sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(CrashGuardTest, ACrashFileIsWrittenWholeAndReplaced) {
  vorn_console::platform::CrashFile file(path_);
  ASSERT_TRUE(file.Begin());
  file.Add("one ", 4);
  file.Add("two", 3);
  ASSERT_TRUE(file.End());
  EXPECT_EQ(Read(path_), "one two");
  // The second text is shorter on purpose: written over the old one without replacing it, "three"
  // would leave "threewo".
  ASSERT_TRUE(file.Begin());
  file.Add("three", 5);
  ASSERT_TRUE(file.End());
  EXPECT_EQ(Read(path_), "three");
  vorn_console::platform::CrashFile nowhere("no-such-folder/report.txt");
  EXPECT_FALSE(nowhere.Begin());
  // End after a failed Begin has to report failure too, not an empty success.
  EXPECT_FALSE(nowhere.End());
  std::remove(path_.c_str());
}

}  // namespace
