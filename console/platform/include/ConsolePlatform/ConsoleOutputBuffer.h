// A stream buffer that turns UTF-16 output into UTF-8 on a file descriptor.
#pragma once

#include <cstddef>
#include <streambuf>

#include <tessil/UTF16String.h>

namespace vorn_console {
namespace platform {

// Collects UTF-16 code units and writes them as UTF-8 to a file descriptor: at every flush, in one
// write, and whenever its kCapacity units are full, so that a line of any length goes out in
// pieces. A piece put with sputn is encoded as it comes, units put one at a time when the next
// piece or the write comes, so that each unit is read once. Its storage is fixed at construction:
// it allocates nothing and throws nothing, so no output fails for want of memory. A surrogate pair
// split across two writes is kept until its second half arrives; a lone surrogate becomes U+FFFD.
// (A U+FFFF put as a single unit when the buffer is full cannot be told from end-of-file, which
// char_traits<char16_t> spells the same: libstdc++ hands it to overflow as U+FFFD.) A write that
// fails loses what it held and makes that operation fail, so the stream goes bad; the failure is
// remembered for WriteFailed until ClearWriteFailure, and later writes try again. One flush can be
// put off (DeferNextSync): what it would have written goes out with the next flush, a full buffer
// or WriteDeferred. The descriptor is not owned.
class ConsoleOutputBuffer : public std::basic_streambuf<char16_t> {
 public:
  // How many UTF-16 units the buffer holds before it writes them out.
  static constexpr std::size_t kCapacity = 2048;

  explicit ConsoleOutputBuffer(int fd);
  ConsoleOutputBuffer(const ConsoleOutputBuffer&) = delete;
  ConsoleOutputBuffer& operator=(const ConsoleOutputBuffer&) = delete;
  // Writes out what is left.
  ~ConsoleOutputBuffer() override;

  // Tells whether a write to the descriptor has failed since construction or ClearWriteFailure.
  bool WriteFailed() const { return failed_; }

  // Forgets the failed writes seen so far, so that the next ones are judged on their own.
  void ClearWriteFailure() { failed_ = false; }

  // Writes out what is collected, a surrogate left waiting included, with no more than a plain
  // write of bytes: safe in a crash callback (see CrashGuard), unless the crash came from within
  // this buffer. Returns false when the write fails.
  bool WritePendingAfterCrash() noexcept;

  // Makes the next flush keep what is collected, to go out with the flush after it: the block of
  // a case that just ended then shares its write with the line that announces the next one.
  void DeferNextSync() { deferNext_ = true; }

  // Writes out what a deferred flush kept, and makes the next flush write again: before code runs
  // that may write to the descriptor itself or end the process.
  void WriteDeferred() {
    deferNext_ = false;
    if (deferred_) WriteOut(false);
  }

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char_type* s, std::streamsize n) override;
  int sync() override;

 private:
  // Encodes count units after the bytes collected, which have room for them (count >= 1); a high
  // surrogate at their end waits for the next unit.
  void Encode(const char16_t* units, std::size_t count);
  // Encodes the units of the put area and empties it.
  void EncodePut();
  // Puts n units in as many pieces as the room left takes, writing each full buffer out.
  std::streamsize PutPieces(const char_type* s, std::streamsize n);
  // Writes the bytes collected so far and empties the buffer; final also ends a surrogate pair left
  // waiting. Returns false when the write fails.
  bool WriteOut(bool final);

  int fd_;
  bool failed_ = false;
  // The next flush is to be put off; a flush was put off and its units wait in the buffer.
  bool deferNext_ = false;
  bool deferred_ = false;
  // A high surrogate at the end of what was encoded, waiting for its partner.
  char16_t carry_ = 0;
  // The end of the bytes encoded so far.
  char* end_ = bytes_;
  // The put area, for units put one at a time. It always starts at units_ and ends where the room
  // left ends: kCapacity units less those encoded since the last write.
  char16_t units_[kCapacity];
  // Room for every unit and a surrogate carried from the last write in their longest forms.
  char bytes_[tessil::utility::kMaxUTF8BytesPerUnit * (kCapacity + 1)];
};

}  // namespace platform
}  // namespace vorn_console
