// UTF-16 output turned into UTF-8 on a file descriptor, one write per flush or full buffer.
#include "ConsolePlatform/ConsoleOutputBuffer.h"

#include <tessil/UTF8Encoding.h>

#include "ConsolePlatform/Terminal.h"

namespace vorn_console {
namespace platform {
namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

ConsoleOutputBuffer::ConsoleOutputBuffer(int fd) : fd_(fd) { setp(units_, units_ + kCapacity); }

ConsoleOutputBuffer::~ConsoleOutputBuffer() { WriteOut(true); }

void ConsoleOutputBuffer::Encode(const char16_t* units, std::size_t count) {
  if (carry_ != 0) {
    // The first half of a pair that ended the last piece: joined to this one's first unit, or
    // alone.
    const char16_t pair[2] = {carry_, units[0]};
    const bool joined = IsLowSurrogate(units[0]);
    end_ = tessil::utility::EncodeUTF8(pair, joined ? 2 : 1, end_);
    carry_ = 0;
    if (joined) {
      ++units;
      --count;
    }
  }
  if (count != 0 && IsHighSurrogate(units[count - 1])) carry_ = units[--count];
  end_ = tessil::utility::EncodeUTF8Inline(units, count, end_);
}

void ConsoleOutputBuffer::EncodePut() {
  const auto count = static_cast<std::size_t>(pptr() - units_);
  if (count == 0) return;
  Encode(units_, count);
  setp(units_, epptr() - count);
}

// Kept out of sync, whose deferred flush then costs a few instructions.
[[gnu::noinline]] bool ConsoleOutputBuffer::WriteOut(bool final) {
  EncodePut();
  if (final && carry_ != 0) {
    end_ = tessil::utility::EncodeUTF8(&carry_, 1, end_);
    carry_ = 0;
  }
  const auto size = static_cast<std::size_t>(end_ - bytes_);
  end_ = bytes_;
  setp(units_, units_ + kCapacity);
  deferred_ = false;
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
  // A line of plain ASCII, the usual piece, with nothing put unit by unit before it, no surrogate
  // waiting and room for it: encoded here with no call, else by PutPieces from the start.
  if (pptr() == units_ && carry_ == 0 && n >= 16 && n <= epptr() - units_ &&
      tessil::utility::EncodeAsciiSixteensOnly(s, static_cast<std::size_t>(n), end_)) {
    end_ += n;
    setp(units_, epptr() - n);
    return n;
  }
  return PutPieces(s, n);
}

// Kept out of xsputn, whose usual path then needs no more than a few registers.
[[gnu::noinline]] std::streamsize ConsoleOutputBuffer::PutPieces(const char_type* s,
                                                                 std::streamsize n) {
  // What was put unit by unit goes before the piece.
  EncodePut();
  std::streamsize done = 0;
  while (done < n) {
    if (epptr() == units_ && !WriteOut(false)) break;
    const std::streamsize room = epptr() - units_;
    const std::streamsize chunk = n - done < room ? n - done : room;
    Encode(s + done, static_cast<std::size_t>(chunk));
    setp(units_, epptr() - chunk);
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
