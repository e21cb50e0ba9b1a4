// UTF-16 output turned into UTF-8 on a file descriptor, one write per flush or full buffer.
#include "ConsolePlatform/ConsoleOutputBuffer.h"

#include <cstring>

#include "ConsolePlatform/Terminal.h"

namespace vorn_console {
namespace platform {
namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

ConsoleOutputBuffer::ConsoleOutputBuffer(int fd) : fd_(fd) { setp(units_, units_ + kCapacity); }

ConsoleOutputBuffer::~ConsoleOutputBuffer() { WriteOut(true); }

bool ConsoleOutputBuffer::WriteOut(bool final) {
  const char16_t* units = pbase();
  auto count = static_cast<std::size_t>(pptr() - pbase());
  setp(units_, units_ + kCapacity);
  deferred_ = false;
  char* out = bytes_;
  if (carry_ != 0 && count != 0) {
    const char16_t pair[2] = {carry_, units[0]};
    const bool joined = IsLowSurrogate(units[0]);
    out = tessil::utility::EncodeUTF8(pair, joined ? 2 : 1, out);
    carry_ = 0;
    if (joined) {
      ++units;
      --count;
    }
  }
  if (count != 0 && IsHighSurrogate(units[count - 1])) carry_ = units[--count];
  out = tessil::utility::EncodeUTF8(units, count, out);
  if (final && carry_ != 0) {
    out = tessil::utility::EncodeUTF8(&carry_, 1, out);
    carry_ = 0;
  }
  const auto size = static_cast<std::size_t>(out - bytes_);
  if (size == 0) return true;
  if (WriteAll(fd_, bytes_, size)) return true;
  failed_ = true;
  return false;
}

ConsoleOutputBuffer::int_type ConsoleOutputBuffer::overflow(int_type ch) {
  if (pptr() == epptr() && !WriteOut(false)) return traits_type::eof();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

std::streamsize ConsoleOutputBuffer::xsputn(const char_type* s, std::streamsize n) {
  // A line, the usual piece, fits in the room left.
  if (n >= 0 && n <= epptr() - pptr()) {
    std::memcpy(pptr(), s, static_cast<std::size_t>(n) * sizeof(char_type));
    pbump(static_cast<int>(n));
    return n;
  }
  std::streamsize done = 0;
  while (done < n) {
    if (pptr() == epptr() && !WriteOut(false)) break;
    const auto room = static_cast<std::streamsize>(epptr() - pptr());
    const std::streamsize chunk = n - done < room ? n - done : room;
    std::memcpy(pptr(), s + done, static_cast<std::size_t>(chunk) * sizeof(char_type));
    pbump(static_cast<int>(chunk));
    done += chunk;
  }
  return done;
}

bool ConsoleOutputBuffer::WritePendingAfterCrash() noexcept { return WriteOut(true); }

int ConsoleOutputBuffer::sync() {
  if (deferNext_) {
    deferNext_ = false;
    deferred_ = true;
    return 0;
  }
  return WriteOut(false) ? 0 : -1;
}

}  // namespace platform
}  // namespace vorn_console
