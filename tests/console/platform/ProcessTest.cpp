// Tests of InterruptCatcher, ReadInterruptibly, ChildProcess, ReportChannel and ExecutablePath.
#include <ConsolePlatform/ChildProcess.h>
#include <ConsolePlatform/Interrupt.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#endif

namespace {

using vorn_console::platform::ChildProcess;
using vorn_console::platform::InterruptCatcher;
using vorn_console::platform::ReportChannel;

// Tries the process helpers on the real system: its own executable, pipes, SIGINT sent to this
// very process and children run by /bin/sh. Except for this first test, they are built only where
// there is no Windows. An interrupt stays recorded in the catcher until Clear, and until then
// waits and reads end early; the tests therefore clear it before they wait for anything else.
TEST(ExecutablePath, NamesThisTestProgram) {
  const std::filesystem::path path =
      std::filesystem::u8path(vorn_console::platform::ExecutablePath());
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
#if defined(_WIN32)
  EXPECT_EQ(path.filename().u8string(), "console_platform.exe");
#else
  EXPECT_EQ(path.filename().u8string(), "console_platform");
#endif
}

#if !defined(_WIN32)

// The environment variable that tells a child the number of its report descriptor. The shell
// script below spells the name out, so both have to change together.
constexpr char kChannel[] = "VORN_TEST_REPORT_CHANNEL";

// Returns only at the end of input or on an error. On a pipe the end comes once every write end is
// closed; one left open would block this for good.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[64];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

TEST(InterruptCatcher, TakesSigintInsteadOfEndingAndGivesTheOldHandlingBack) {
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  {
    InterruptCatcher catcher;
    EXPECT_FALSE(catcher.Interrupted());
    EXPECT_FALSE(catcher.Wait(50));
    // Without the catcher this would end the test program.
    raise(SIGINT);
    EXPECT_TRUE(catcher.Interrupted());
    EXPECT_TRUE(catcher.Wait(60000)) << "returns at once";
    catcher.Clear();
    EXPECT_FALSE(catcher.Interrupted());
  }
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(InterruptCatcher, EndsAReadThatWaitsAndOneThatHasNotBegun) {
  InterruptCatcher catcher;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  char byte = 0;
  ASSERT_EQ(write(ends[1], "x", 1), 1);
  EXPECT_EQ(vorn_console::platform::ReadInterruptibly(ends[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'x');

  // Ctrl-C while the read waits, from another thread, as a terminal's signal may come.
  std::thread interrupter([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Sent to the process, since raise would aim the signal at this helper thread. Should it come
    // before the main thread has begun to read, the read still ends, as the last part of this test
    // shows.
    kill(getpid(), SIGINT);
  });
  // Cleared so that EINTR can only come from the call below.
  errno = 0;
  EXPECT_EQ(vorn_console::platform::ReadInterruptibly(ends[0], &byte, 1), -1);
  EXPECT_EQ(errno, EINTR);
  interrupter.join();

  // Ctrl-C that came before the read.
  EXPECT_EQ(vorn_console::platform::ReadInterruptibly(ends[0], &byte, 1), -1);
  catcher.Clear();

  // The interrupt had to be cleared first, or the next read would give -1 again instead of the 0
  // for end of input.
  close(ends[1]);
  EXPECT_EQ(vorn_console::platform::ReadInterruptibly(ends[0], &byte, 1), 0) << "end of input";
  close(ends[0]);
}

TEST(ChildProcess, GivesTheExitStatusAndWhatTheChildReported) {
  struct Case {
    const char* script;
    int status;
    const char* report;
  };
  // A child ended by a signal reports 128 plus its number, as a shell does: kill -9 gives 137. The
  // second script writes to the descriptor whose number the variable holds.
  const Case cases[] = {
      {"exit 0", 0, ""},
      {"printf 'run 3 failed 1\\n' >&\"$VORN_TEST_REPORT_CHANNEL\"; exit 1", 1, "run 3 failed 1\n"},
      {"kill -9 $$", 128 + 9, ""},
  };
  for (const Case& c : cases) {
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.Start("/bin/sh", {"sh", "-c", c.script}, kChannel, error)) << error;
    int status = -1;
    ASSERT_TRUE(child.Wait(status)) << c.script;
    EXPECT_EQ(status, c.status) << c.script;
    EXPECT_EQ(child.Report(), c.report) << c.script;
  }
}

TEST(ChildProcess, KeepsWhatTheChildWritesToStandardErrorOnly) {
  ChildProcess child;
  std::string error;
  // Standard input is at its end at once; what goes to standard output is lost.
  ASSERT_TRUE(child.StartCapturingErrors(
      "/bin/sh", {"sh", "-c", "read line; echo \"out $line\"; echo \"$ONE-$TWO\" >&2; exit 3"},
      {"ONE=1", "TWO=a=b"}, error))
      << error;
  int status = -1;
  ASSERT_TRUE(child.Wait(status));
  EXPECT_EQ(status, 3);
  // No "out" line appears, so standard output was not mixed in. TWO shows that only the first
  // equals sign parts name and value: "TWO=a=b" gives "a=b".
  EXPECT_EQ(child.Report(), "1-a=b\n");
}

TEST(ChildProcess, SaysWhyAProgramCannotStart) {
  ChildProcess child;
  std::string error;
  // The failure comes from Start itself, with the system's reason, and not later as an exit status
  // of the child.
  EXPECT_FALSE(child.Start("/no/such/program", {"program"}, kChannel, error));
  EXPECT_EQ(error, "/no/such/program: No such file or directory");
}

TEST(ChildProcess, AWaitThatCtrlCEndsLeavesTheChildToInterrupt) {
  InterruptCatcher catcher;
  ChildProcess child;
  std::string error;
  // exec puts sleep in the place of the shell, so the later interrupt reaches sleep directly.
  ASSERT_TRUE(child.Start("/bin/sh", {"sh", "-c", "exec sleep 60"}, kChannel, error)) << error;
  // Reaches this process alone; the child goes on sleeping until Interrupt is called.
  raise(SIGINT);
  int status = -1;
  EXPECT_FALSE(child.Wait(status));
  child.Interrupt();
  // Without this the second Wait would end at once, like the first. The child's status is then 128
  // + 2 = 130.
  catcher.Clear();
  ASSERT_TRUE(child.Wait(status));
  EXPECT_EQ(status, 128 + SIGINT);
}

TEST(ReportChannel, TakesTheChannelAndItsVariableAndClosesTheChannelAtTheEnd) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The variable carries the descriptor's number as decimal text, as a parent would pass it.
  setenv(kChannel, std::to_string(ends[1]).c_str(), 1);
  {
    ReportChannel channel(kChannel);
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_EQ(std::getenv(kChannel), nullptr);
    EXPECT_NE(fcntl(ends[1], F_GETFD) & FD_CLOEXEC, 0) << "not inherited by what it starts";
    EXPECT_TRUE(channel.Write("run 2 failed 0\n"));
  }
  // ReadAll can return here only because the channel's end closed the one write end.
  EXPECT_EQ(ReadAll(ends[0]), "run 2 failed 0\n") << "and then the end: the channel was closed";
  close(ends[0]);

  // No number, a number with letters behind it, and a negative one: each is refused, yet the
  // variable is removed all the same.
  for (const char* value : {"", "12x", "-1"}) {
    setenv(kChannel, value, 1);
    ReportChannel channel(kChannel);
    EXPECT_FALSE(channel.IsOpen()) << value;
    EXPECT_FALSE(channel.Write("x")) << value;
    EXPECT_EQ(std::getenv(kChannel), nullptr) << value;
  }
  // The last round of the loop removed the variable, so this one finds it unset.
  ReportChannel none(kChannel);
  EXPECT_FALSE(none.IsOpen());
}

#endif

}  // namespace
