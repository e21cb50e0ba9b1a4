// UTF-16 output turned into UTF-8 on a file descriptor, one write per flush.
#include "tessil/ConsoleOutputBuffer.h"

#include <cstring>

#include "tessil/System.h"

namespace tessil {
namespace console {
namespace {

// Collects UTF-16 units in a fixed put area, encodes them into a growing byte buffer and hands
// that to the descriptor only in Flush. Drain empties the put area through Encode and must run
// before anything else is encoded, or output would change order. A high surrogate at the end of a
// piece waits in carry_ for its partner in the next one.
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

ConsoleOutputBuffer::ConsoleOutputBuffer(int fd) : fd_(fd) { setp(units_, units_ + kUnits); }

ConsoleOutputBuffer::~ConsoleOutputBuffer() { Flush(true); }

void ConsoleOutputBuffer::Encode(const char_type* units, std::size_t count) {
  // The carried surrogate and every unit may take their longest form.
  const std::size_t needed = size_ + utility::kMaxUTF8BytesPerUnit * (count + 1);
  if (needed > capacity_) {
    // Doubling keeps regrowth rare: 5000 units into an empty buffer need 15003 bytes, so 4096
    // grows to 16384.
    std::size_t capacity = capacity_ == 0 ? 4096 : capacity_ * 2;
    while (capacity < needed) capacity *= 2;
    std::unique_ptr<char[]> bytes(new char[capacity]);
    if (size_ != 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }
  char* out = bytes_.get() + size_;
  if (carry_ != 0 && count != 0) {
    const char16_t pair[2] = {carry_, units[0]};
    // A carried 0xD83D followed by 0xDE00 is encoded as one pair of four bytes; before any other
    // unit it goes out alone, as U+FFFD.
    const bool joined = units[0] >= 0xDC00 && units[0] <= 0xDFFF;
    out = utility::EncodeUTF8(pair, joined ? 2 : 1, out);
    carry_ = 0;
    if (joined) {
      ++units;
      --count;
    }
  }
  if (count != 0 && IsHighSurrogate(units[count - 1])) carry_ = units[--count];
  out = utility::EncodeUTF8(units, count, out);
  size_ = static_cast<std::size_t>(out - bytes_.get());
}

void ConsoleOutputBuffer::Drain() {
  Encode(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(units_, units_ + kUnits);
}

// Drain has just emptied the put area, so ch fits without another check.
ConsoleOutputBuffer::int_type ConsoleOutputBuffer::overflow(int_type ch) {
  Drain();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

std::streamsize ConsoleOutputBuffer::xsputn(const char_type* s, std::streamsize n) {
  const auto count = static_cast<std::size_t>(n);
  const auto room = static_cast<std::size_t>(epptr() - pptr());
  if (count <= room) {
    std::memcpy(pptr(), s, count * sizeof(char_type));
    pbump(static_cast<int>(count));
  } else {
    // Units already waiting go first; the long piece then skips the put area.
    Drain();
    Encode(s, count);
  }
  return n;
}

int ConsoleOutputBuffer::sync() { return Flush(false) ? 0 : -1; }

bool ConsoleOutputBuffer::Flush(bool final) {
  Drain();
  // An ordinary sync leaves the carried surrogate waiting, since its partner may still come; only
  // the destructor gives up on it. Encode's spare unit of room covers these bytes.
  if (final && carry_ != 0) {
    const char16_t lone = carry_;
    carry_ = 0;
    size_ = static_cast<std::size_t>(utility::EncodeUTF8(&lone, 1, bytes_.get() + size_) -
                                     bytes_.get());
  }
  if (size_ == 0) return !failed_;
  // A failure sticks: failed_ is not reset here, so later flushes report false too.
  if (!system::WriteAll(fd_, bytes_.get(), size_)) failed_ = true;
  size_ = 0;
  return !failed_;
}

}  // namespace console
}  // namespace tessil
