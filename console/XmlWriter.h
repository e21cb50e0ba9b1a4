// Writing an XML 1.0 document in UTF-8 through a buffer of fixed size.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <tessil/UTF16String.h>

namespace vorn_console {
namespace xml_detail {

// Which ASCII units stand for themselves in content and attributes alike: the printable ones
// but the markup characters.
struct PlainTable {
  bool units[0x80];
  constexpr PlainTable() : units() {
    for (int unit = 0x20; unit < 0x80; ++unit) {
      units[unit] = unit != '&' && unit != '<' && unit != '>' && unit != '"';
    }
  }
};
inline constexpr PlainTable kPlain;

// The decimal digits of 0 to 999, three by three.
struct Triples {
  char digits[3000];
  constexpr Triples() : digits() {
    for (int n = 0; n < 1000; ++n) {
      digits[n * 3] = static_cast<char>('0' + n / 100);
      digits[n * 3 + 1] = static_cast<char>('0' + n / 10 % 10);
      digits[n * 3 + 2] = static_cast<char>('0' + n % 10);
    }
  }
};
inline constexpr Triples kTriples;

}  // namespace xml_detail

// Where a writer's bytes go.
class XmlSink {
 public:
  virtual ~XmlSink() = default;
  // Takes the next bytes of the document.
  virtual void Write(const char* data, std::size_t size) = 0;
};

// Appends the document to a string.
class StringXmlSink : public XmlSink {
 public:
  explicit StringXmlSink(std::string& out) : out_(&out) {}
  void Write(const char* data, std::size_t size) override { out_->append(data, size); }

 private:
  std::string* out_;
};

// Writes markup and escaped text into the caller's buffer and hands each full buffer, and what is
// left at Flush, to the sink. It allocates nothing and throws nothing of its own, so that a crash
// callback can use it with a sink that does neither. Escaped text is read back unchanged by a
// parser: the markup characters become entities (in an attribute also the quote, tab and line
// ends, which a parser would otherwise normalise), a carriage return a character reference; what
// XML 1.0 cannot hold at all (the control characters other than tab and line ends, U+FFFE,
// U+FFFF and lone surrogates) is written visibly as "\uXXXX" with the unit's four hexadecimal
// digits.
class XmlWriter {
 public:
  // The buffer holds at least kMinimumCapacity bytes; neither it nor the sink is owned.
  static constexpr std::size_t kMinimumCapacity = 64;
  XmlWriter(XmlSink& sink, char* buffer, std::size_t capacity);
  XmlWriter(const XmlWriter&) = delete;
  XmlWriter& operator=(const XmlWriter&) = delete;

  // Writes the bytes as they are: markup, and ASCII that needs no escaping.
  void Raw(const char* data, std::size_t size) {
    if (size <= capacity_ - used_) {
      std::memcpy(buffer_ + used_, data, size);
      used_ += size;
    } else {
      RawInPieces(data, size);
    }
  }
  template <std::size_t N>
  void Raw(const char (&literal)[N]) {
    Raw(literal, N - 1);
  }
  // The same for a zero-terminated text.
  void RawText(const char* text) { Raw(text, std::strlen(text)); }

  // Writes the UTF-16 text escaped as an element's content.
  void Text(const char16_t* units, std::size_t count) { Escape(units, count, false); }
  void Text(const UTF16String& text) { Escape(text.data(), text.size(), false); }

  // Writes ` name="value"`, the value escaped; name is a literal.
  template <std::size_t N>
  void Attribute(const char (&name)[N], const char16_t* units, std::size_t count) {
    AttributeStart(name, N - 1);
    Escape(units, count, true);
    Raw("\"");
  }
  template <std::size_t N>
  void Attribute(const char (&name)[N], const UTF16String& value) {
    Attribute(name, value.data(), value.size());
  }
  // Writes ` name="N"` with the count in decimal (a negative count as 0).
  template <std::size_t N>
  void Count(const char (&name)[N], std::int64_t count) {
    AttributeStart(name, N - 1);
    CountValue(count < 0 ? 0 : static_cast<std::uint64_t>(count));
    Raw("\"");
  }
  // Writes ` name="S"` with the time in seconds and six decimal places, rounded to the
  // microsecond.
  template <std::size_t N>
  void Seconds(const char (&name)[N], std::chrono::nanoseconds time) {
    AttributeStart(name, N - 1);
    SecondsValue(time);
    Raw("\"");
  }
  // Writes the text escaped as an attribute's value, for a caller that writes the quotes.
  void AttributeValue(const char16_t* units, std::size_t count) { Escape(units, count, true); }
  // Writes the count in decimal.
  void CountValue(std::uint64_t count);
  // Writes the time in seconds with six decimal places, rounded to the microsecond.
  void SecondsValue(std::chrono::nanoseconds time);

  // Hands what is buffered to the sink.
  void Flush();

  // For a caller that writes in place: returns room for size bytes (at most Capacity) after what
  // is buffered; Wrote then takes the end of what the caller wrote there.
  std::size_t Capacity() const { return capacity_; }
  char* Room(std::size_t size) {
    if (capacity_ - used_ < size) Flush();
    return buffer_ + used_;
  }
  void Wrote(const char* end) { used_ = static_cast<std::size_t>(end - buffer_); }
  // Copies the units to out as the bytes they are when none needs escaping, and returns the end;
  // otherwise returns null.
  static char* CopyPlain(const char16_t* units, std::size_t count, char* out) {
    // Checked once at the end: names are short, and a unit from 0x80 on counts as unit 0, which
    // is not plain.
    bool plain = true;
    for (std::size_t i = 0; i < count; ++i) {
      const char16_t unit = units[i];
      plain &= xml_detail::kPlain.units[unit < 0x80 ? unit : 0];
      out[i] = static_cast<char>(unit);
    }
    return plain ? out + count : nullptr;
  }
  // Returns the time in microseconds, rounded.
  static std::uint64_t Microseconds(std::chrono::nanoseconds time) {
    return time.count() < 0 ? 0 : static_cast<std::uint64_t>(time.count() + 500) / 1000;
  }
  // Writes the time as SecondsValue does when it is below a second, in the 8 bytes at out, and
  // returns the end; otherwise returns null.
  static char* ShortSeconds(std::chrono::nanoseconds time, char* out) {
    const std::uint64_t micro = Microseconds(time);
    if (micro >= 1000000) return nullptr;
    // "0." and the milliseconds and microseconds, three digits each.
    const auto milli = static_cast<std::size_t>(micro / 1000);
    const auto rest = static_cast<std::size_t>(micro % 1000);
    out[0] = '0';
    out[1] = '.';
    std::memcpy(out + 2, xml_detail::kTriples.digits + milli * 3, 3);
    std::memcpy(out + 5, xml_detail::kTriples.digits + rest * 3, 3);
    return out + 8;
  }

 private:
  void AttributeStart(const char* name, std::size_t size) {
    Raw(" ");
    Raw(name, size);
    Raw("=\"");
  }
  void RawInPieces(const char* data, std::size_t size);
  void Escape(const char16_t* units, std::size_t count, bool attribute) {
    // Names and most texts are plain ASCII that fits: it goes over in one loop.
    if (count <= capacity_ - used_) {
      char* const out = buffer_ + used_;
      std::size_t i = 0;
      while (i < count && IsPlain(units[i])) {
        out[i] = static_cast<char>(units[i]);
        ++i;
      }
      used_ += i;
      if (i == count) return;
      units += i;
      count -= i;
    }
    EscapeRest(units, count, attribute);
  }
  void EscapeRest(const char16_t* units, std::size_t count, bool attribute);
  // Tells whether the unit stands for itself in either place: printable ASCII but the markup.
  static bool IsPlain(char16_t unit) { return unit < 0x80 && xml_detail::kPlain.units[unit]; }

  XmlSink* sink_;
  char* buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
};

}  // namespace vorn_console
