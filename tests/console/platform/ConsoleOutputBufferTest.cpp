// Tests of ConsoleOutputBuffer over a packet-mode pipe, where every write arrives as one packet,
// over a file that keeps every byte, and over descriptors that fail or block.
#include <ConsolePlatform/ConsoleOutputBuffer.h>
#include <tessil/UTF16Stream.h>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "FailingAllocation.h"

namespace {

// A pipe whose reading end hands back one write per read and never blocks.
class PacketPipe {
 public:
  PacketPipe() {
    if (pipe2(fds_, O_DIRECT) != 0) return;
    fcntl(fds_[0], F_SETFL, fcntl(fds_[0], F_GETFL) | O_NONBLOCK);
  }
  PacketPipe(const PacketPipe&) = delete;
  PacketPipe& operator=(const PacketPipe&) = delete;
  ~PacketPipe() {
    for (int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }

  bool IsOpen() const { return fds_[0] >= 0; }
  int WriteEnd() const { return fds_[1]; }

  // Returns every write that has arrived since the last call, one element per write.
  std::vector<std::string> Writes() {
    std::vector<std::string> writes;
    char data[65536];
    for (;;) {
      const ssize_t got = read(fds_[0], data, sizeof data);
      if (got <= 0) break;
      writes.emplace_back(data, static_cast<std::size_t>(got));
    }
    return writes;
  }

 private:
  int fds_[2] = {-1, -1};
};

using Writes = std::vector<std::string>;

// A temporary file: a descriptor that never blocks or fills up and keeps every byte written.
class TempFile {
 public:
  TempFile() : file_(std::tmpfile()) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (file_ != nullptr) std::fclose(file_);
  }

  bool IsOpen() const { return file_ != nullptr; }
  int Fd() const { return fileno(file_); }
  // Returns how many bytes were written so far; needs no memory.
  off_t Size() const { return lseek(Fd(), 0, SEEK_END); }

  // Returns everything written so far.
  std::string Text() const {
    std::string text(static_cast<std::size_t>(Size()), '\0');
    const ssize_t got = pread(Fd(), &text[0], text.size(), 0);
    text.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return text;
  }

 private:
  std::FILE* file_;
};

// A UTF-16 stream over a buffer of its own.
struct BufferedStream {
  explicit BufferedStream(int fd)
      : buffer(std::make_unique<vorn_console::platform::ConsoleOutputBuffer>(fd)) {
    out.imbue(tessil::UTF16Locale());
  }
  std::unique_ptr<vorn_console::platform::ConsoleOutputBuffer> buffer;
  std::basic_ostream<char16_t> out{buffer.get()};
};

constexpr std::size_t kCapacity = vorn_console::platform::ConsoleOutputBuffer::kCapacity;

class ConsoleOutputBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pipe_.IsOpen()) << "pipe2: " << errno;
    out_.imbue(tessil::UTF16Locale());
  }

  PacketPipe pipe_;
  std::unique_ptr<vorn_console::platform::ConsoleOutputBuffer> buffer_ =
      std::make_unique<vorn_console::platform::ConsoleOutputBuffer>(pipe_.WriteEnd());
  std::basic_ostream<char16_t> out_{buffer_.get()};
};

TEST_F(ConsoleOutputBufferTest, WritesEachFlushAsOneWriteOfUTF8) {
  out_ << u"Running tests" << u" (" << "Parser" << u")" << u':';
  out_.put(u'\n');
  out_ << u"caf\x00e9 \x20ac " << 23;
  EXPECT_EQ(pipe_.Writes(), Writes{}) << "nothing is written before a flush";
  out_.flush();
  EXPECT_EQ(pipe_.Writes(), Writes{"Running tests (Parser):\ncaf\xc3\xa9 \xe2\x82\xac 23"});
  out_ << u"line one" << std::endl << u"line two" << std::endl;
  EXPECT_EQ(pipe_.Writes(), (Writes{"line one\n", "line two\n"}));
  out_.flush();
  EXPECT_EQ(pipe_.Writes(), Writes{}) << "a flush with nothing new writes nothing";
  EXPECT_TRUE(out_.good());
  EXPECT_FALSE(buffer_->WriteFailed());
}

TEST_F(ConsoleOutputBufferTest, JoinsASurrogatePairSplitAcrossFlushes) {
  out_ << u"a\xd83d";
  out_.flush();
  EXPECT_EQ(pipe_.Writes(), Writes{"a"});
  out_ << u"\xde00"
          u"b";
  out_.flush();
  EXPECT_EQ(pipe_.Writes(), Writes{"\xf0\x9f\x98\x80"
                                   "b"});
  // A flush that holds nothing but the first half writes nothing at all.
  out_ << u"\xd83d";
  out_.flush();
  EXPECT_EQ(pipe_.Writes(), Writes{});
  out_ << u"\xde00";
  out_.flush();
  EXPECT_EQ(pipe_.Writes(), Writes{"\xf0\x9f\x98\x80"});
}

TEST_F(ConsoleOutputBufferTest, TurnsLoneSurrogatesIntoTheReplacementCharacter) {
  out_ << u"x\xdc00y\xd800z";
  out_.flush();
  EXPECT_EQ(pipe_.Writes(), Writes{"x\xef\xbf\xbdy\xef\xbf\xbdz"});
  // A first half still waiting when the buffer goes has no partner any more.
  out_ << u"end\xd83d";
  out_.flush();
  EXPECT_EQ(pipe_.Writes(), Writes{"end"});
  buffer_.reset();
  EXPECT_EQ(pipe_.Writes(), Writes{"\xef\xbf\xbd"});
}

TEST_F(ConsoleOutputBufferTest, WritesWhatIsLeftWhenDestroyed) {
  out_ << u"unflushed";
  buffer_.reset();
  EXPECT_EQ(pipe_.Writes(), Writes{"unflushed"});
}

// A deferred flush writes nothing; what it kept goes out with the next flush in one write, or
// alone from WriteDeferred, or with a buffer that fills up. Only the one flush after
// DeferNextSync waits, and WriteDeferred also cancels a deferral not used yet.
TEST_F(ConsoleOutputBufferTest, DefersOneFlushToTheNextWrite) {
  out_ << u"Test: root.A\n" << std::endl;
  EXPECT_EQ(pipe_.Writes(), Writes{"Test: root.A\n\n"});
  buffer_->DeferNextSync();
  out_ << u"Test: root.B\n" << std::endl;
  EXPECT_EQ(pipe_.Writes(), Writes{});
  out_ << u"Running: C" << std::endl;
  EXPECT_EQ(pipe_.Writes(), Writes{"Test: root.B\n\nRunning: C\n"});
  out_ << u"x" << std::endl;
  EXPECT_EQ(pipe_.Writes(), Writes{"x\n"});

  buffer_->DeferNextSync();
  out_ << u"kept" << std::endl;
  buffer_->WriteDeferred();
  EXPECT_EQ(pipe_.Writes(), Writes{"kept\n"});
  buffer_->WriteDeferred();
  EXPECT_EQ(pipe_.Writes(), Writes{}) << "nothing waits: nothing is written";

  buffer_->DeferNextSync();
  buffer_->WriteDeferred();
  out_ << u"at once" << std::endl;
  EXPECT_EQ(pipe_.Writes(), Writes{"at once\n"}) << "the deferral was cancelled";

  buffer_->DeferNextSync();
  out_ << u"y" << std::endl;
  const std::u16string fill(kCapacity, u'z');
  out_.write(fill.data(), static_cast<std::streamsize>(fill.size()));
  EXPECT_EQ(pipe_.Writes(), Writes{"y\n" + std::string(kCapacity - 2, 'z')});
  out_.flush();
  EXPECT_EQ(pipe_.Writes(), Writes{"zz"});
  EXPECT_TRUE(out_.good());
}

TEST(ConsoleOutputBuffer, ReportsAFailedWrite) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  close(fds[1]);
  // The descriptor is closed: every write to it fails.
  vorn_console::platform::ConsoleOutputBuffer buffer(fds[1]);
  std::basic_ostream<char16_t> out(&buffer);
  out << u"lost";
  out.flush();
  EXPECT_TRUE(buffer.WriteFailed());
  EXPECT_TRUE(out.bad());
}

// A test body writing ten million units without a line end: the buffer writes them out as it
// fills, needs no memory for it, and loses nothing, also when it is destroyed with text left.
TEST(ConsoleOutputBuffer, WritesALongLineAsItFillsWithoutAllocating) {
  TempFile file;
  ASSERT_TRUE(file.IsOpen());
  BufferedStream stream(file.Fd());
  const std::u16string piece(1000, u'x');
  off_t beforeFlush = 0;
  off_t afterFlush = 0;
  bool good = false;
  long refused = 0;
  {
    host_test::AllocationsFail fail;
    for (int i = 0; i < 10000; ++i) stream.out.write(piece.data(), 1000);
    beforeFlush = file.Size();
    stream.out << u"\n";
    stream.out.flush();
    afterFlush = file.Size();
    stream.out << u"caf\x00e9 tail";
    good = stream.out.good();
    stream.buffer.reset();
    refused = host_test::AllocationsFail::Refused();
  }
  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(good);
  EXPECT_GE(beforeFlush, static_cast<off_t>(10000000 - kCapacity)) << "written as it filled";
  EXPECT_EQ(afterFlush, 10000001);
  EXPECT_EQ(file.Text(), std::string(10000000, 'x') + "\ncaf\xc3\xa9 tail");
}

// Each piece is encoded as it is put, units put one at a time when the next piece or a flush
// comes: what reaches the descriptor is the whole text's encoding however it was cut, with ASCII
// runs of every length around the sixteen-unit steps and characters of every length at their
// edges.
TEST(ConsoleOutputBuffer, EncodesTheWholeTextHoweverItIsPut) {
  enum class Step { kPiece, kUnits, kFlush };
  struct Action {
    Step step;
    std::u16string text;
  };
  struct Case {
    const char* what;
    std::vector<Action> actions;
    std::string expected;
  };
  // Each unit of a run differs from its neighbours, so that a block written one place off shows.
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  const auto ascii = [&](std::size_t count) { return letters.substr(0, count); };
  const auto units = [](const std::string& text) {
    return std::u16string(text.begin(), text.end());
  };
  std::string lineBytes;
  while (lineBytes.size() < kCapacity + 5) lineBytes += letters;
  lineBytes.resize(kCapacity + 5);
  const std::u16string ascii15 = units(ascii(15));
  const std::u16string ascii16 = units(ascii(16));
  const std::u16string ascii17 = units(ascii(17));
  const std::u16string longLine = units(lineBytes) + u"\x00e9\xd83d\xde00";
  const Case cases[] = {
      {"pieces of 15, 16 and 17 ASCII units",
       {{Step::kPiece, ascii15}, {Step::kPiece, ascii16}, {Step::kPiece, ascii17}},
       ascii(15) + ascii(16) + ascii(17)},
      {"a character of two, three and four bytes at the end of sixteen and of seventeen units",
       {{Step::kPiece, ascii15 + u"\x00e9"},
        {Step::kPiece, ascii16 + u"\x20ac"},
        {Step::kPiece, ascii15 + u"\xd83d\xde00"}},
       ascii(15) + "\xc3\xa9" + ascii(16) + "\xe2\x82\xac" + ascii(15) + "\xf0\x9f\x98\x80"},
      {"a character first, then a long ASCII run",
       {{Step::kPiece, u"\x20ac" + ascii17 + ascii16}},
       "\xe2\x82\xac" + ascii(17) + ascii(16)},
      {"a pair split between two pieces",
       {{Step::kPiece, ascii16 + u"\xd83d"}, {Step::kPiece, u"\xde00" + ascii17}},
       ascii(16) + "\xf0\x9f\x98\x80" + ascii(17)},
      {"a pair split between units put one at a time and a piece",
       {{Step::kUnits, u"x\xd83d"},
        {Step::kPiece, u"\xde00y"},
        {Step::kUnits, u"\xd83d"},
        {Step::kPiece, u"\xde00"}},
       "x\xf0\x9f\x98\x80y\xf0\x9f\x98\x80"},
      {"a pair split by a flush",
       {{Step::kPiece, u"x\xd83d"}, {Step::kFlush, u""}, {Step::kUnits, u"\xde00"}},
       "x\xf0\x9f\x98\x80"},
      {"a first half followed by no second half, in a piece and in units",
       {{Step::kPiece, u"\xd83d"}, {Step::kPiece, ascii16}, {Step::kUnits, u"\xd83dz"}},
       "\xef\xbf\xbd" + ascii(16) + "\xef\xbf\xbdz"},
      {"a second half alone, after sixteen units and at the start of a piece",
       {{Step::kPiece, ascii16 + u"\xdc00"}, {Step::kPiece, u"\xdc00" + ascii16}},
       ascii(16) + "\xef\xbf\xbd\xef\xbf\xbd" + ascii(16)},
      {"a first half that the end of the text leaves alone",
       {{Step::kPiece, ascii17 + u"\xd83d"}},
       ascii(17) + "\xef\xbf\xbd"},
      {"a line longer than the buffer, ending in characters of two and four bytes",
       {{Step::kPiece, longLine}, {Step::kFlush, u""}},
       lineBytes + "\xc3\xa9\xf0\x9f\x98\x80"},
      {"units put one at a time between pieces, across a full buffer",
       {{Step::kUnits, u"<"}, {Step::kPiece, longLine}, {Step::kUnits, u">\x00e9"}},
       "<" + lineBytes + "\xc3\xa9\xf0\x9f\x98\x80>\xc3\xa9"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TempFile file;
    ASSERT_TRUE(file.IsOpen());
    BufferedStream stream(file.Fd());
    for (const Action& action : test.actions) {
      switch (action.step) {
        case Step::kPiece:
          stream.out.write(action.text.data(), static_cast<std::streamsize>(action.text.size()));
          break;
        case Step::kUnits:
          for (const char16_t unit : action.text) stream.out.put(unit);
          break;
        case Step::kFlush:
          stream.out.flush();
          break;
      }
    }
    EXPECT_TRUE(stream.out.good());
    stream.buffer.reset();
    EXPECT_EQ(file.Text(), test.expected);
  }
}

// A surrogate pair whose halves fall on both sides of a full buffer still comes out as one
// character, however the units arrive.
TEST(ConsoleOutputBuffer, JoinsASurrogatePairAcrossAFullBuffer) {
  enum class Arrival { kOneWrite, kUnitByUnit, kHalvesApart };
  const std::size_t befores[] = {kCapacity - 2, kCapacity - 1, kCapacity, 2 * kCapacity - 1};
  for (const std::size_t before : befores) {
    for (const Arrival arrival :
         {Arrival::kOneWrite, Arrival::kUnitByUnit, Arrival::kHalvesApart}) {
      SCOPED_TRACE(testing::Message()
                   << before << " units before the pair, arrival " << static_cast<int>(arrival));
      const std::u16string units = std::u16string(before, u'a') + u"\xd83d\xde00" + u"bbb";
      TempFile file;
      ASSERT_TRUE(file.IsOpen());
      BufferedStream stream(file.Fd());
      switch (arrival) {
        case Arrival::kOneWrite:
          stream.out.write(units.data(), static_cast<std::streamsize>(units.size()));
          break;
        case Arrival::kUnitByUnit:
          for (const char16_t unit : units) stream.out.put(unit);
          break;
        case Arrival::kHalvesApart:
          stream.out.write(units.data(), static_cast<std::streamsize>(before + 1));
          stream.out.write(units.data() + before + 1,
                           static_cast<std::streamsize>(units.size() - before - 1));
          break;
      }
      stream.out.flush();
      EXPECT_EQ(file.Text(), std::string(before, 'a') + "\xf0\x9f\x98\x80" + "bbb");
    }
  }
}

// After a failed write the stream goes bad, the failure is remembered for the console to report,
// and once the stream is cleared the next writes go out again: one failure does not fail every
// later line.
TEST_F(ConsoleOutputBufferTest, WritesAgainAfterAFailedWrite) {
  const int fd = dup(pipe_.WriteEnd());
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_GE(full, 0);
  {
    BufferedStream stream(fd);
    stream.out << u"one" << std::endl;
    EXPECT_EQ(pipe_.Writes(), Writes{"one\n"});

    ASSERT_EQ(dup2(full, fd), fd);
    stream.out << u"two" << std::endl;
    EXPECT_TRUE(stream.out.bad());
    EXPECT_TRUE(stream.buffer->WriteFailed());
    // A line longer than the buffer fails while it is written, before any flush.
    stream.out.clear();
    const std::u16string longLine(3 * kCapacity, u'y');
    stream.out.write(longLine.data(), static_cast<std::streamsize>(longLine.size()));
    EXPECT_TRUE(stream.out.bad());

    stream.out.clear();
    ASSERT_EQ(dup2(pipe_.WriteEnd(), fd), fd);
    stream.out << u"three" << std::endl;
    EXPECT_TRUE(stream.out.good());
    EXPECT_EQ(pipe_.Writes(), Writes{"three\n"}) << "nothing of the failed lines is written late";
    EXPECT_TRUE(stream.buffer->WriteFailed()) << "remembered until cleared";
    stream.buffer->ClearWriteFailure();
    EXPECT_FALSE(stream.buffer->WriteFailed());
  }
  close(full);
  close(fd);
}

// A non-blocking descriptor that is full makes the write wait until a reader takes some, instead
// of failing.
TEST(ConsoleOutputBuffer, WaitsUntilAFullNonBlockingPipeTakesMore) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) & ~O_NONBLOCK);
  std::string expected;
  const std::string block(4096, 'f');
  while (write(fds[1], block.data(), block.size()) > 0) expected += block;
  ASSERT_EQ(errno, EAGAIN);
  std::string received;
  std::thread reader([&] {
    // Late enough that the first write meets the pipe still full.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    char data[65536];
    ssize_t got;
    while ((got = read(fds[0], data, sizeof data)) > 0) {
      received.append(data, static_cast<std::size_t>(got));
    }
  });
  bool failed = true;
  {
    BufferedStream stream(fds[1]);
    const std::u16string line(99, u'z');
    for (int i = 0; i < 2000; ++i) stream.out << line << std::endl;
    failed = stream.buffer->WriteFailed();
  }
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_FALSE(failed);
  for (int i = 0; i < 2000; ++i) expected += std::string(99, 'z') + "\n";
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

}  // namespace
