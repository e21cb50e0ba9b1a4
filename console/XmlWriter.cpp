// Writing XML 1.0 in UTF-8 through a fixed buffer.
#include "XmlWriter.h"

#include <cstring>

namespace vorn_console {
namespace {

// Formats numbers, times and escaped text for the writer, in which used_ marks the end of what is
// buffered. The header's inline methods write what fits at once; the slower paths here take over
// when the buffer runs short or a unit needs an escape. Bytes reach the sink only through Flush,
// so a caller must call it after the last write or the tail stays in the buffer.
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes "\uXXXX" at out; returns the end.
char* Visible(char* out, char16_t unit) {
  static const char kDigits[] = "0123456789ABCDEF";
  *out++ = '\\';
  *out++ = 'u';
  for (int shift = 12; shift >= 0; shift -= 4) *out++ = kDigits[(unit >> shift) & 0xF];
  return out;
}

char* Copy(char* out, const char* text, std::size_t size) {
  std::memcpy(out, text, size);
  return out + size;
}

// The longest escape of one unit, or of a surrogate pair: "\uXXXX" and "&quot;" take six bytes.
constexpr std::size_t kLongestEscape = 6;

}  // namespace

XmlWriter::XmlWriter(XmlSink& sink, char* buffer, std::size_t capacity)
    : sink_(&sink), buffer_(buffer), capacity_(capacity) {}

void XmlWriter::Flush() {
  if (used_ != 0) sink_->Write(buffer_, used_);
  used_ = 0;
}

void XmlWriter::RawInPieces(const char* data, std::size_t size) {
  while (size > 0) {
    if (used_ == capacity_) Flush();
    // Fills the buffer to the brim before flushing: with 60 of 64 bytes used, 10 bytes go as 4, a
    // flush, then 6. A last piece that fills the buffer exactly stays there until the next write
    // or Flush.
    const std::size_t piece = size < capacity_ - used_ ? size : capacity_ - used_;
    std::memcpy(buffer_ + used_, data, piece);
    used_ += piece;
    data += piece;
    size -= piece;
  }
}

void XmlWriter::CountValue(std::uint64_t count) {
  // The largest 64-bit count has 20 digits, so 24 bytes are enough.
  char text[24];
  char* const end = text + sizeof text;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + count % 10);
    count /= 10;
  } while (count != 0);
  Raw(p, static_cast<std::size_t>(end - p));
}

namespace {

// The decimal digits of 0 to 99, two by two.
const char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace

void XmlWriter::SecondsValue(std::chrono::nanoseconds time) {
  // Most times are below a second, written in place.
  if (capacity_ - used_ >= 8) {
    if (const char* end = ShortSeconds(time, buffer_ + used_)) {
      Wrote(end);
      return;
    }
  }
  char text[32];
  std::uint64_t micro = Microseconds(time);
  char* const end = text + sizeof text;
  char* p = end;
  // Fills the six decimals from the right, two digits a turn: 1234567 microseconds give 67, 45 and
  // 23, leaving 1 for the whole seconds, so "1.234567".
  for (int pair = 0; pair < 3; ++pair) {
    const std::size_t two = static_cast<std::size_t>(micro % 100) * 2;
    micro /= 100;
    p -= 2;
    p[0] = kPairs[two];
    p[1] = kPairs[two + 1];
  }
  *--p = '.';
  // Runs at least once, so a time below a second that found no 8 bytes free still gets its 0
  // before the point.
  do {
    *--p = static_cast<char>('0' + micro % 10);
    micro /= 10;
  } while (micro != 0);
  Raw(p, static_cast<std::size_t>(end - p));
}

void XmlWriter::EscapeRest(const char16_t* units, std::size_t count, bool attribute) {
  std::size_t i = 0;
  while (i < count) {
    // Names and most texts are plain ASCII: a run of it goes over in one piece.
    if (IsPlain(units[i])) {
      // Leaves room for at least one unit. With a full buffer the copy below would take nothing,
      // and the outer loop would repeat without end.
      if (used_ == capacity_) Flush();
      char* out = buffer_ + used_;
      char* const end = buffer_ + capacity_;
      while (i < count && out != end && IsPlain(units[i])) *out++ = static_cast<char>(units[i++]);
      used_ = static_cast<std::size_t>(out - buffer_);
      continue;
    }
    // Flushes first if fewer than six bytes are free, so the cases below write without checking
    // the bounds. The start must be taken after that flush, which moves used_ back to 0.
    char* const start = Room(kLongestEscape);
    char* out = start;
    const char16_t unit = units[i];
    if (unit < 0x80) {
      switch (unit) {
        case u'&':
          out = Copy(out, "&amp;", 5);
          break;
        case u'<':
          out = Copy(out, "&lt;", 4);
          break;
        case u'>':
          out = Copy(out, "&gt;", 4);
          break;
        case u'"':
          out = attribute ? Copy(out, "&quot;", 6) : Copy(out, "\"", 1);
          break;
        case u'\r':
          out = Copy(out, "&#13;", 5);
          break;
        case u'\n':
          out = attribute ? Copy(out, "&#10;", 5) : Copy(out, "\n", 1);
          break;
        case u'\t':
          out = attribute ? Copy(out, "&#9;", 4) : Copy(out, "\t", 1);
          break;
        // Only control characters other than tab and line ends get here, as every other unit below
        // 0x80 is plain or has its case above.
        default:
          out = Visible(out, unit);
      }
    } else if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(units[i + 1])) {
      // A pair is joined only within one call: text split between its two surrogates would have
      // each half written visibly.
      out = tessil::utility::EncodeUTF8(units + i, 2, out);
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit) || unit == 0xFFFE || unit == 0xFFFF) {
      out = Visible(out, unit);
    } else {
      out = tessil::utility::EncodeUTF8(&unit, 1, out);
    }
    used_ += static_cast<std::size_t>(out - start);
    ++i;
  }
}

}  // namespace vorn_console
