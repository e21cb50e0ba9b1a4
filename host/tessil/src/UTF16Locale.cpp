// The locale that gives streams of char16_t working character and number facets.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <locale>
#include <string>
#include <type_traits>

#include "tessil/UTF16Stream.h"

// libstdc++ declares std::ctype for every character type but defines it only for char and
// wchar_t; without these definitions a stream of char16_t cannot widen a single character, so
// std::endl throws std::bad_cast. The facet widens one code unit per byte and classifies nothing
// beyond ASCII. Other standard libraries ship a working generic facet.
#if defined(__GLIBCXX__)
namespace std {

template <>
ctype<char16_t>::~ctype() {}

namespace {
ctype_base::mask ClassifyAscii(char16_t c) {
  if (c >= 0x80) return ctype_base::mask();
  const std::ctype<char>& narrow = std::use_facet<std::ctype<char>>(std::locale::classic());
  return narrow.table()[static_cast<unsigned char>(c)];
}
}  // namespace

template <>
bool ctype<char16_t>::do_is(mask m, char_type c) const {
  return (ClassifyAscii(c) & m) != 0;
}

template <>
const char16_t* ctype<char16_t>::do_is(const char_type* lo, const char_type* hi, mask* vec) const {
  for (; lo < hi; ++lo, ++vec) *vec = ClassifyAscii(*lo);
  return hi;
}

template <>
const char16_t* ctype<char16_t>::do_scan_is(mask m, const char_type* lo,
                                            const char_type* hi) const {
  while (lo < hi && (ClassifyAscii(*lo) & m) == 0) ++lo;
  return lo;
}

template <>
const char16_t* ctype<char16_t>::do_scan_not(mask m, const char_type* lo,
                                             const char_type* hi) const {
  while (lo < hi && (ClassifyAscii(*lo) & m) != 0) ++lo;
  return lo;
}

template <>
char16_t ctype<char16_t>::do_toupper(char_type c) const {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
}

template <>
const char16_t* ctype<char16_t>::do_toupper(char_type* lo, const char_type* hi) const {
  for (; lo < hi; ++lo) *lo = do_toupper(*lo);
  return hi;
}

template <>
char16_t ctype<char16_t>::do_tolower(char_type c) const {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
}

template <>
const char16_t* ctype<char16_t>::do_tolower(char_type* lo, const char_type* hi) const {
  for (; lo < hi; ++lo) *lo = do_tolower(*lo);
  return hi;
}

template <>
char16_t ctype<char16_t>::do_widen(char c) const {
  return static_cast<char16_t>(static_cast<unsigned char>(c));
}

template <>
const char* ctype<char16_t>::do_widen(const char* lo, const char* hi, char_type* to) const {
  for (; lo < hi; ++lo, ++to) *to = static_cast<char16_t>(static_cast<unsigned char>(*lo));
  return hi;
}

template <>
char ctype<char16_t>::do_narrow(char_type c, char dfault) const {
  return c < 0x80 ? static_cast<char>(c) : dfault;
}

template <>
const char16_t* ctype<char16_t>::do_narrow(const char_type* lo, const char_type* hi, char dfault,
                                           char* to) const {
  for (; lo < hi; ++lo, ++to) *to = do_narrow(*lo, dfault);
  return hi;
}

}  // namespace std
#endif

namespace tessil {
namespace {

using OutIter = std::ostreambuf_iterator<char16_t>;

// Writes numbers as the classic locale does for narrow streams, honouring the stream's base,
// sign, width, fill and adjustment flags; the generic facet would need a numpunct<char16_t>.
class UTF16NumPut : public std::num_put<char16_t, OutIter> {
 protected:
  OutIter do_put(OutIter out, std::ios_base& io, char16_t fill, bool v) const override {
    if ((io.flags() & std::ios_base::boolalpha) == 0) {
      return do_put(out, io, fill, static_cast<long>(v));
    }
    return Pad(out, io, fill, v ? "true" : "false", 0);
  }
  OutIter do_put(OutIter out, std::ios_base& io, char16_t fill, long v) const override {
    return Signed(out, io, fill, v);
  }
  OutIter do_put(OutIter out, std::ios_base& io, char16_t fill, unsigned long v) const override {
    return Integer(out, io, fill, false, false, v);
  }
  OutIter do_put(OutIter out, std::ios_base& io, char16_t fill, long long v) const override {
    return Signed(out, io, fill, v);
  }
  OutIter do_put(OutIter out, std::ios_base& io, char16_t fill,
                 unsigned long long v) const override {
    return Integer(out, io, fill, false, false, v);
  }
  OutIter do_put(OutIter out, std::ios_base& io, char16_t fill, double v) const override {
    return Floating(out, io, fill, v);
  }
  OutIter do_put(OutIter out, std::ios_base& io, char16_t fill, long double v) const override {
    return Floating(out, io, fill, v);
  }
  OutIter do_put(OutIter out, std::ios_base& io, char16_t fill, const void* v) const override {
    // As the narrow streams write it: hexadecimal with a base, so null is "0". The C library's
    // "%p" differs from one platform to the next ("(nil)", no "0x", upper case).
    const std::ios_base::fmtflags flags = io.flags();
    io.flags((flags & ~(std::ios_base::basefield | std::ios_base::uppercase)) | std::ios_base::hex |
             std::ios_base::showbase);
    const OutIter result =
        Integer(out, io, fill, false, false, reinterpret_cast<std::uintptr_t>(v));
    io.flags(flags);
    return result;
  }

 private:
  // As the narrow streams do, only decimal output has a sign: hex and octal show the value's bits.
  template <typename T>
  static OutIter Signed(OutIter out, std::ios_base& io, char16_t fill, T v) {
    const std::ios_base::fmtflags base = io.flags() & std::ios_base::basefield;
    if (base == std::ios_base::hex || base == std::ios_base::oct) {
      return Integer(out, io, fill, false, false, static_cast<std::make_unsigned_t<T>>(v));
    }
    return Integer(
        out, io, fill, true, v < 0,
        v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v));
  }

  static OutIter Integer(OutIter out, std::ios_base& io, char16_t fill, bool isSigned,
                         bool negative, unsigned long long magnitude) {
    const std::ios_base::fmtflags flags = io.flags();
    const std::ios_base::fmtflags base = flags & std::ios_base::basefield;
    const bool upper = (flags & std::ios_base::uppercase) != 0;
    char digits[72];
    char* end = digits + sizeof digits;
    char* p = end;
    const unsigned radix = base == std::ios_base::hex ? 16u : base == std::ios_base::oct ? 8u : 10u;
    const char* glyphs = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
      *--p = glyphs[magnitude % radix];
      magnitude /= radix;
    } while (magnitude != 0);
    std::size_t prefix = 0;
    if (radix == 10) {
      if (negative) {
        *--p = '-';
        prefix = 1;
      } else if (isSigned && (flags & std::ios_base::showpos) != 0) {
        *--p = '+';
        prefix = 1;
      }
    } else if ((flags & std::ios_base::showbase) != 0) {
      // A zero gets no base prefix, in hex as in octal.
      if (radix == 16 && *p != '0') {
        *--p = upper ? 'X' : 'x';
        *--p = '0';
        prefix = 2;
      } else if (*p != '0') {
        *--p = '0';
      }
    }
    char text[80];
    const std::size_t length = static_cast<std::size_t>(end - p);
    std::memcpy(text, p, length);
    text[length] = '\0';
    return Pad(out, io, fill, text, prefix);
  }

  // A double is printed as a double: widened to long double, "%La" would show other digits.
  template <typename T>
  static OutIter Floating(OutIter out, std::ios_base& io, char16_t fill, T v) {
    const std::ios_base::fmtflags flags = io.flags();
    const std::ios_base::fmtflags field = flags & std::ios_base::floatfield;
    const bool upper = (flags & std::ios_base::uppercase) != 0;
    char conversion = 'g';
    if (field == std::ios_base::fixed) {
      conversion = 'f';
    } else if (field == std::ios_base::scientific) {
      conversion = 'e';
    } else if (field == (std::ios_base::fixed | std::ios_base::scientific)) {
      conversion = 'a';
    }
    if (upper) conversion = static_cast<char>(conversion - 0x20);
    // Hexadecimal floating point takes no precision, as on the narrow streams: every digit shows.
    const bool hexadecimal = conversion == 'a' || conversion == 'A';
    char format[16];
    std::snprintf(format, sizeof format, "%%%s%s%s%s%c",
                  (flags & std::ios_base::showpos) != 0 ? "+" : "",
                  (flags & std::ios_base::showpoint) != 0 ? "#" : "", hexadecimal ? "" : ".*",
                  std::is_same<T, long double>::value ? "L" : "", conversion);
    const int precision = static_cast<int>(io.precision());
    // Measured first: a fixed-point number may have hundreds of digits.
    const auto print = [&](char* to, std::size_t size) {
      return hexadecimal ? std::snprintf(to, size, format, v)
                         : std::snprintf(to, size, format, precision, v);
    };
    std::string text(static_cast<std::size_t>(print(nullptr, 0)), '\0');
    print(&text[0], text.size() + 1);
    const std::size_t prefix = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return Pad(out, io, fill, text.c_str(), prefix);
  }

  // Writes text, padded with fill to the stream's width; "internal" padding goes after prefix.
  static OutIter Pad(OutIter out, std::ios_base& io, char16_t fill, const char* text,
                     std::size_t prefix) {
    const std::size_t length = std::strlen(text);
    const std::streamsize width = io.width(0);
    const std::size_t padding = width > 0 && static_cast<std::size_t>(width) > length
                                    ? static_cast<std::size_t>(width) - length
                                    : 0;
    const std::ios_base::fmtflags adjust = io.flags() & std::ios_base::adjustfield;
    std::size_t split = adjust == std::ios_base::left       ? length
                        : adjust == std::ios_base::internal ? prefix
                                                            : 0;
    for (std::size_t i = 0; i < split; ++i)
      *out++ = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    for (std::size_t i = 0; i < padding; ++i) *out++ = fill;
    for (std::size_t i = split; i < length; ++i)
      *out++ = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    return out;
  }
};

}  // namespace

const std::locale& UTF16Locale() {
  // Built once and never destroyed, so that streams living in other modules' statics may still
  // use it while the process shuts down.
  static const std::locale* const locale = new std::locale(
      std::locale(std::locale::classic(), new std::ctype<char16_t>), new UTF16NumPut);
  return *locale;
}

}  // namespace tessil
