// Tests of the UTF-16 streams: the string stream and a stream of the host's making over its own
// buffer, each written with every inserter the framework uses.
#include <tessil/UTF16Stream.h>
#include <tessil/UTF16String.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "OutputText.h"

namespace {

using vorn_test::Utf8;

// A buffer as a host builds one: keeps every unit and, at each flush, what had arrived by then.
class RecordingBuffer : public std::basic_streambuf<char16_t> {
 public:
  UTF16String text;
  std::vector<UTF16String> flushes;

 protected:
  // The buffer never sets up a put area, so each unit written arrives here singly and text is
  // complete without a flush. An eof argument carries no unit and adds nothing; not_eof then turns
  // it into another value, because returning eof would report a failed write to the stream.
  int_type overflow(int_type ch) override {
    if (!traits_type::eq_int_type(ch, traits_type::eof())) text += traits_type::to_char_type(ch);
    return traits_type::not_eof(ch);
  }
  // Reached through flush and std::endl. Each entry is the whole text so far, not just the part
  // since the last flush. Returning 0 means success; -1 would set badbit on the stream.
  int sync() override {
    flushes.push_back(text);
    return 0;
  }
};

// Writes one of each kind of insertion the framework makes.
void WriteEveryInserter(tessil::UTF16OutputStream& out) {
  // The last two units are the surrogate pair of U+1F600. The bytes 7F, 80 and FF in the narrow
  // literal below are not decoded as UTF-8: each widens to one unit of the same value.
  const char16_t* wide = u"wide \x00e9\xd83d\xde00";
  out << wide << u'|' << UTF16String(u"UTF16String") << u'|' << "narrow" << ' ' << "\x7f\x80\xff"
      << u'|';
  out << 0 << ' ' << 42 << ' ' << -42 << ' ' << INT_MAX << ' ' << INT_MIN << u'|';
  // The smallest 64-bit value has no positive counterpart in its type, so formatting it by plain
  // negation would overflow.
  out << 1234567890123L << ' ' << std::int64_t{-9000000000} << ' '
      << std::numeric_limits<std::int64_t>::min() << ' ' << std::numeric_limits<std::int64_t>::max()
      << u'|';
  out << std::uint64_t{0} << ' ' << std::numeric_limits<std::uint64_t>::max() << ' '
      << std::size_t{7} << ' ' << 4000000000u << u'|';
  out.put(u'p');
  // Both widen and std::endl need a ctype facet for char16_t in the stream's locale, so a stream
  // passed in here must already have one.
  out.put(out.widen('\n'));
  out << "end" << std::endl;
}

// The pieces follow the statements of WriteEveryInserter in order, so a change to one needs the
// matching change here. A \x escape swallows all hexadecimal digits after it; each one here is
// ended by a backslash or a bar.
const char16_t kEveryInserter[] =
    u"wide \x00e9\xd83d\xde00|UTF16String|narrow \x007f\x0080\x00ff|"
    u"0 42 -42 2147483647 -2147483648|"
    u"1234567890123 -9000000000 -9223372036854775808 9223372036854775807|"
    u"0 18446744073709551615 7 4000000000|p\nend\n";

TEST(UTF16StringStream, WritesEveryInserterTheFrameworkUses) {
  tessil::oUTF16StringStream out;
  WriteEveryInserter(out);
  EXPECT_TRUE(out.good());
  EXPECT_EQ(Utf8(out.str()), Utf8(kEveryInserter));
  // Compares the code units themselves, so a difference that the conversion to UTF-8 might hide
  // still fails.
  EXPECT_EQ(out.str(), kEveryInserter);
}

TEST(UTF16StringStream, StrReturnsACopyOfAllWrittenSoFar) {
  // The operand of decltype is not evaluated, so no stream is built for this check.
  static_assert(std::is_same_v<decltype(tessil::oUTF16StringStream().str()), UTF16String>,
                "str() answers a UTF16String");
  tessil::oUTF16StringStream out;
  EXPECT_EQ(out.str(), u"");
  out << u"Test: " << "root.A";
  UTF16String first = out.str();
  out << std::endl << 3;
  EXPECT_EQ(first, u"Test: root.A");
  EXPECT_EQ(out.str(), u"Test: root.A\n3");
  // Changing the returned string must not reach the stream, just as the writes after str() did not
  // reach the string.
  first += u"changed";
  EXPECT_EQ(out.str(), u"Test: root.A\n3");
}

TEST(HostBufferStream, WritesEveryInserterTheFrameworkUses) {
  // Declared before the stream, so it is destroyed after it: basic_ostream only points to its
  // buffer and does not own it.
  RecordingBuffer buffer;
  std::basic_ostream<char16_t> out(&buffer);
  // Must come before the first insertion of a number or narrow character, since the standard
  // locales need not hold the facets that char16_t output uses.
  out.imbue(tessil::UTF16Locale());
  WriteEveryInserter(out);
  EXPECT_TRUE(out.good());
  EXPECT_EQ(Utf8(buffer.text), Utf8(kEveryInserter));
  EXPECT_EQ(buffer.text, kEveryInserter);
}

TEST(HostBufferStream, EndlWritesAWidenedNewlineThenFlushes) {
  RecordingBuffer buffer;
  std::basic_ostream<char16_t> out(&buffer);
  out.imbue(tessil::UTF16Locale());
  out << u"Running tests" << std::endl;
  out << "-" << 23;
  // The "-23" has already reached the buffer but no flush followed, so there is still one entry.
  EXPECT_EQ(buffer.flushes, std::vector<UTF16String>{u"Running tests\n"});
  out.flush();
  out << std::endl;
  const std::vector<UTF16String> expected = {u"Running tests\n", u"Running tests\n-23",
                                             u"Running tests\n-23\n"};
  EXPECT_EQ(buffer.flushes, expected);
  EXPECT_TRUE(out.good());
}

TEST(UTF16Locale, IsOneLocaleForEveryStream) {
  tessil::oUTF16StringStream a;
  tessil::oUTF16StringStream b;
  EXPECT_EQ(&tessil::UTF16Locale(), &tessil::UTF16Locale());
  EXPECT_TRUE(a.getloc() == tessil::UTF16Locale());
  EXPECT_TRUE(b.getloc() == tessil::UTF16Locale());
  EXPECT_EQ(a.widen('x'), u'x');
  // Where char is signed, this byte is negative; sign extension would give 0xFFE9 instead of
  // 0x00E9.
  EXPECT_EQ(a.widen('\xe9'), u'\x00e9');
}

TEST(UTF16Locale, FormatsNumbersWithTheStreamFlags) {
  struct Case {
    const char* name;
    std::ios_base::fmtflags flags;
    std::streamsize width;
    char16_t fill;
    long long value;
    const char16_t* expected;
  };
  const std::ios_base::fmtflags hex = std::ios_base::hex;
  const std::ios_base::fmtflags oct = std::ios_base::oct;
  const std::ios_base::fmtflags dec = std::ios_base::dec;
  // Negative values in hex and octal appear as their 64-bit two's complement: -1 gives 16 f
  // digits, and -8 gives 22 octal digits. Zero gets no 0x prefix even with showbase. Internal
  // padding goes between sign or prefix and digits: -42 at width 6 takes three zeros, giving
  // -00042.
  const Case cases[] = {
      {"hex", hex, 0, u' ', 255, u"ff"},
      {"hex upper base", hex | std::ios_base::uppercase | std::ios_base::showbase, 0, u' ', 255,
       u"0XFF"},
      {"hex base", hex | std::ios_base::showbase, 0, u' ', 48879, u"0xbeef"},
      {"hex base zero", hex | std::ios_base::showbase, 0, u' ', 0, u"0"},
      {"hex negative", hex, 0, u' ', -1, u"ffffffffffffffff"},
      {"oct base", oct | std::ios_base::showbase, 0, u' ', 8, u"010"},
      {"oct negative", oct, 0, u' ', -8, u"1777777777777777777770"},
      {"showpos", dec | std::ios_base::showpos, 0, u' ', 5, u"+5"},
      {"width right", dec, 6, u' ', -42, u"   -42"},
      {"width fill left", dec | std::ios_base::left, 6, u'*', -42, u"-42***"},
      {"width fill internal", dec | std::ios_base::internal, 6, u'0', -42, u"-00042"},
      {"width internal hex base", hex | std::ios_base::showbase | std::ios_base::internal, 8, u'0',
       255, u"0x0000ff"},
      {"width narrower than text", dec, 2, u'.', 12345, u"12345"},
  };
  for (const Case& c : cases) {
    tessil::oUTF16StringStream out;
    // Replaces the whole flag set, including the default dec, so each case states its own base. A
    // new stream per case keeps flags and fill from carrying over.
    out.flags(c.flags);
    out.width(c.width);
    out.fill(c.fill);
    // The width applies to one insertion only: the text after the number is not padded.
    out << c.value << u"|";
    EXPECT_EQ(Utf8(out.str()), Utf8(UTF16String(c.expected) + u"|")) << c.name;
  }
  tessil::oUTF16StringStream out;
  // The plus sign of showpos belongs to signed conversions only.
  out << std::showpos << 5u << ' ' << std::uint64_t{6};
  EXPECT_EQ(Utf8(out.str()), "5 6") << "unsigned values have no sign";
}

// Formats value on a narrow string stream and on a UTF-16 one with the same flags, width and
// precision, and expects the same characters from both.
template <typename T>
void ExpectAsNarrow(const char* name, std::ios_base::fmtflags flags, std::streamsize width,
                    std::streamsize precision, T value) {
  std::ostringstream narrow;
  tessil::oUTF16StringStream wide;
  // Flags, width and precision live in ios_base, which does not depend on the character type, so
  // one loop sets up both streams. The fill is not part of it and stays a space in both.
  for (std::ios_base* stream :
       {static_cast<std::ios_base*>(&narrow), static_cast<std::ios_base*>(&wide)}) {
    stream->flags(flags);
    stream->width(width);
    stream->precision(precision);
  }
  // The bar shows where the value ends and, being inserted second, would come out padded if the
  // width were not reset after the value.
  narrow << value << '|';
  wide << value << '|';
  EXPECT_EQ(Utf8(wide.str()), narrow.str()) << name;
}

TEST(UTF16Locale, WritesPointersAndFloatingPointAsTheNarrowStreamsDo) {
  // With neither fixed nor scientific set, floating-point values take the general form, which
  // picks the shorter style and drops trailing zeros.
  const std::ios_base::fmtflags none{};
  const std::ios_base::fmtflags fixed = std::ios_base::fixed;
  // Both bits together select hexadecimal floating point, as std::hexfloat does.
  const std::ios_base::fmtflags hexfloat = std::ios_base::fixed | std::ios_base::scientific;
  const std::ios_base::fmtflags upper = std::ios_base::uppercase;
  ExpectAsNarrow("null pointer", none, 0, 6, static_cast<const void*>(nullptr));
  // Only the address value is formatted; the pointer is never dereferenced.
  ExpectAsNarrow("pointer", none, 0, 6, reinterpret_cast<const void*>(std::uintptr_t{0xbeef}));
  ExpectAsNarrow("padded null pointer", none, 8, 6, static_cast<const void*>(nullptr));
  ExpectAsNarrow("pointer ignores upper case", upper | std::ios_base::internal, 10, 6,
                 reinterpret_cast<const void*>(std::uintptr_t{0xab}));
  ExpectAsNarrow("general", none, 0, 6, 3.14159265358979);
  ExpectAsNarrow("general large", none, 0, 6, 1e20);
  // In the general form a precision of 0 counts as 1, so one significant digit is written.
  ExpectAsNarrow("general precision 0", none, 0, 0, 2.5);
  ExpectAsNarrow("scientific upper", std::ios_base::scientific | upper, 0, 3, -12345.678);
  ExpectAsNarrow("showpoint showpos", std::ios_base::showpoint | std::ios_base::showpos, 0, 6, 2.0);
  ExpectAsNarrow("internal", std::ios_base::internal, 8, 6, -1.5);
  // Takes 301 digits before the point and 6 after it, 308 characters in all, so a short fixed-size
  // buffer would not hold it.
  ExpectAsNarrow("fixed, hundreds of digits", fixed, 0, 6, 1e300);
  // The 600 decimals after "0." make 602 characters, so here the length comes from the precision
  // and not from the value.
  ExpectAsNarrow("fixed, long precision", fixed, 0, 600, 0.1);
  ExpectAsNarrow("hexfloat", hexfloat, 0, 6, 1.0);
  ExpectAsNarrow("hexfloat upper", hexfloat | upper, 0, 6, -0.1);
  ExpectAsNarrow("long double", none, 0, 10, 1.0L / 3);
  ExpectAsNarrow("long double hexfloat", hexfloat, 0, 6, 1.0L);
}

}  // namespace
