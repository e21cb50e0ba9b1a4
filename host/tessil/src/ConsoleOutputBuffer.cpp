// UTF-16 output turned into UTF-8 on a file descriptor, one write per flush.
#include "tessil/ConsoleOutputBuffer.h"

#include "tessil/System.h"

namespace tessil {
namespace console {

ConsoleOutputBuffer::ConsoleOutputBuffer(int fd) : fd_(fd) {}

ConsoleOutputBuffer::~ConsoleOutputBuffer() { Flush(true); }

ConsoleOutputBuffer::int_type ConsoleOutputBuffer::overflow(int_type ch) {
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    pending_.push_back(traits_type::to_char_type(ch));
  }
  return traits_type::not_eof(ch);
}

std::streamsize ConsoleOutputBuffer::xsputn(const char_type* s, std::streamsize n) {
  pending_.append(s, static_cast<std::size_t>(n));
  return n;
}

int ConsoleOutputBuffer::sync() { return Flush(false) ? 0 : -1; }

bool ConsoleOutputBuffer::Flush(bool final) {
  if (pending_.empty()) return !failed_;
  std::size_t count = pending_.size();
  // Hold back a high surrogate at the end: its partner may come with the next write.
  const char16_t last = pending_[count - 1];
  if (!final && last >= 0xD800 && last <= 0xDBFF) --count;
  bytes_.clear();
  utility::AppendUTF16AsUTF8(pending_.data(), count, bytes_);
  pending_.erase(0, count);
  if (!bytes_.empty() && !system::WriteAll(fd_, bytes_.data(), bytes_.size())) failed_ = true;
  return !failed_;
}

}  // namespace console
}  // namespace tessil
