// Tests of ReserveStandardStreams: a closed standard stream keeps its descriptor number.
#include <ConsolePlatform/Terminal.h>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// What became of a closed standard stream.
struct Outcome {
  vorn_console::platform::ClosedStreams closed;
  bool open = false;
  bool writeFailed = false;
  int nextFile = -1;
};

// Closes fd, reserves the standard streams, looks at fd and at the next file opened, and puts the
// stream back. Nothing is said while the stream is away: the test's own output may go there.
Outcome CloseAndReserve(int fd) {
  Outcome outcome;
  const int saved = dup(fd);
  if (saved < 0) return outcome;
  close(fd);
  outcome.closed = vorn_console::platform::ReserveStandardStreams();
  outcome.open = fcntl(fd, F_GETFD) != -1;
  outcome.writeFailed = write(fd, "x", 1) != 1;
  outcome.nextFile = open("/dev/null", O_RDONLY);
  if (outcome.nextFile >= 0) close(outcome.nextFile);
  dup2(saved, fd);
  close(saved);
  return outcome;
}

TEST(ReserveStandardStreams, GivesEachClosedStreamAStandIn) {
  struct Row {
    int fd;
    bool writeFails;
  };
  // Writing to standard output still fails; to standard error it is discarded.
  const Row rows[] = {{0, true}, {1, true}, {2, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "descriptor " << row.fd);
    const Outcome outcome = CloseAndReserve(row.fd);
    EXPECT_EQ(outcome.closed.input, row.fd == 0);
    EXPECT_EQ(outcome.closed.output, row.fd == 1);
    EXPECT_EQ(outcome.closed.error, row.fd == 2);
    EXPECT_TRUE(outcome.open);
    EXPECT_EQ(outcome.writeFailed, row.writeFails);
    EXPECT_GT(outcome.nextFile, 2) << "a file opened later took a standard stream's number";
  }
}

TEST(ReserveStandardStreams, LeavesOpenStreamsAlone) {
  const int flags = fcntl(1, F_GETFL);
  const vorn_console::platform::ClosedStreams closed =
      vorn_console::platform::ReserveStandardStreams();
  EXPECT_FALSE(closed.input);
  EXPECT_FALSE(closed.output);
  EXPECT_FALSE(closed.error);
  EXPECT_EQ(fcntl(1, F_GETFL), flags);
}

}  // namespace
