// Tests of ConsoleOutputBuffer over a packet-mode pipe, where every write arrives as one packet.
#include <tessil/ConsoleOutputBuffer.h>
#include <tessil/UTF16Stream.h>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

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

class ConsoleOutputBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pipe_.IsOpen()) << "pipe2: " << errno;
    out_.imbue(tessil::UTF16Locale());
  }

  PacketPipe pipe_;
  std::unique_ptr<tessil::console::ConsoleOutputBuffer> buffer_ =
      std::make_unique<tessil::console::ConsoleOutputBuffer>(pipe_.WriteEnd());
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

TEST(ConsoleOutputBuffer, ReportsAFailedWrite) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  close(fds[1]);
  // The descriptor is closed: every write to it fails.
  tessil::console::ConsoleOutputBuffer buffer(fds[1]);
  std::basic_ostream<char16_t> out(&buffer);
  out << u"lost";
  out.flush();
  EXPECT_TRUE(buffer.WriteFailed());
  EXPECT_TRUE(out.bad());
}

}  // namespace
