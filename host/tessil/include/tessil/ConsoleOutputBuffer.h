// A stream buffer that turns UTF-16 output into UTF-8 on a file descriptor.
#pragma once

#include <cstddef>
#include <memory>
#include <streambuf>

#include "tessil/Export.h"
#include "tessil/UTF16String.h"

namespace tessil {
namespace console {

// Collects UTF-16 code units and, at every flush, writes them as UTF-8 to a file descriptor in one
// write. A surrogate pair split across two flushes is kept until its second half arrives; a lone
// surrogate becomes U+FFFD. The descriptor is not owned.
class TESSIL_API ConsoleOutputBuffer : public std::basic_streambuf<char16_t> {
 public:
  explicit ConsoleOutputBuffer(int fd);
  ConsoleOutputBuffer(const ConsoleOutputBuffer&) = delete;
  ConsoleOutputBuffer& operator=(const ConsoleOutputBuffer&) = delete;
  ~ConsoleOutputBuffer() override;

  // Tells whether a write to the descriptor has failed.
  bool WriteFailed() const { return failed_; }

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char_type* s, std::streamsize n) override;
  int sync() override;

 private:
  // Moves the units collected so far into the UTF-8 waiting for the next flush.
  void Encode(const char_type* units, std::size_t count);
  void Drain();
  bool Flush(bool final);

  static constexpr std::size_t kUnits = 2048;

  int fd_;
  bool failed_ = false;
  // A high surrogate at the end of what was encoded, waiting for its partner.
  char16_t carry_ = 0;
  char16_t units_[kUnits];
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace console
}  // namespace tessil
