// Conversions between the host's UTF-16 strings and narrow text.
#include "tessil/UTF16String.h"

#include <cstdint>
#include <cstring>

#include "tessil/UTF8Encoding.h"

namespace tessil {
namespace utility {

// Each byte becomes one unit of the same value, so bytes from 0x80 up turn into U+0080 to U+00FF
// and are not decoded as UTF-8. The text must be non-null and zero-terminated.
UTF16String AsciiToUTF16(const char* text) {
  UTF16String result;
  const std::size_t length = std::strlen(text);
  result.resize(length);
  for (std::size_t i = 0; i < length; ++i) {
    // Without the step through unsigned char, 0xE9 would sign-extend to 0xFFE9 where char is
    // signed.
    result[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
  }
  return result;
}

// Decodes the sequence at the front of text and returns its length in bytes. Empty or malformed
// input gives 0 and leaves codePoint untouched, so callers must handle 0 themselves to make
// progress.
std::size_t DecodeUTF8(std::string_view text, char32_t& codePoint) {
  if (text.empty()) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned lead = bytes[0];
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // 0xC0 and 0xC1 could only begin overlong forms, so they are refused along with stray
  // continuation bytes and leads above 0xF4.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1Fu;
    min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0Fu;
    min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07u;
    min = 0x10000;
  } else {
    return 0;
  }
  // Checked before the loop, so a truncated sequence is never read past the end of the view.
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned next = bytes[i];
    if ((next & 0xC0u) != 0x80u) return 0;
    // For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (next & 0x3Fu);
  }
  // Refuses what the lead byte alone cannot rule out: E0 80 80 is overlong, ED A0 80 gives the
  // surrogate 0xD800, and F4 90 80 80 gives 0x110000.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  codePoint = cp;
  return length;
}

namespace {

// U+1F600 leaves 0xF600 after the subtraction, which splits into D83D and DE00.
void AppendCodePoint(char32_t cp, UTF16String& out) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// Converts text into out; a byte that starts no well-formed sequence becomes U+FFFD when lenient,
// and ends the conversion with false otherwise.
bool Convert(std::string_view text, UTF16String& out, bool lenient) {
  out.clear();
  // An upper bound: no sequence yields more units than it has bytes.
  out.reserve(text.size());
  while (!text.empty()) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
      out.push_back(static_cast<char16_t>(lead));
      text.remove_prefix(1);
      continue;
    }
    char32_t cp = 0;
    const std::size_t length = DecodeUTF8(text, cp);
    if (length == 0) {
      if (!lenient) return false;
      out.push_back(u'\xFFFD');
      // Dropping a single byte lets decoding resume at the next one: E2 82 41 gives two U+FFFD,
      // then "A".
      text.remove_prefix(1);
      continue;
    }
    AppendCodePoint(cp, out);
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace

// On failure, out keeps the units converted before the malformed byte.
bool UTF8ToUTF16(std::string_view text, UTF16String& out) { return Convert(text, out, false); }

UTF16String UTF8ToUTF16Lenient(std::string_view text) {
  UTF16String out;
  Convert(text, out, true);
  return out;
}

bool IsValidUTF8(std::string_view text) {
  while (!text.empty()) {
    char32_t cp = 0;
    const std::size_t length = DecodeUTF8(text, cp);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

#if defined(__SSE2__) || defined(_M_X64)
namespace {
// Tells whether all eight units at units are below 0x80.
bool IsAsciiBlock(const char16_t* units, __m128i& block) {
  block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
  // The mask is 0xFF80 in each unit; every unit contributes two bits to the result, so 0xFFFF
  // means all eight passed.
  return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(block, _mm_set1_epi16(-0x80)),
                                           _mm_setzero_si128())) == 0xFFFF;
}
}  // namespace
#endif

// Returns the end of the written bytes and adds no terminator. Unpaired surrogates are written as
// U+FFFD.
char* EncodeUTF8(const char16_t* units, std::size_t count, char* out) {
  const char16_t* const end = units + count;
#if defined(__SSE2__) || defined(_M_X64)
  // Plain ASCII, the usual text, goes sixteen units at a time, then eight; a short rest is done
  // by one more block that overlaps the last one, since everything before it went byte for unit.
  detail::EncodeAsciiSixteens(units, end, out);
  if (units == end) return out;
  __m128i block;
  while (end - units >= 8 && IsAsciiBlock(units, block)) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(block, block));
    units += 8;
    out += 8;
  }
  // With 19 ASCII units, 3 remain after 16: the block covers units 11 to 18 and is stored at out -
  // 5. Requiring count >= 8 keeps end - 8 inside the input.
  if (units != end && end - units < 8 && count >= 8 && IsAsciiBlock(end - 8, block)) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out - (8 - (end - units))),
                     _mm_packus_epi16(block, block));
    return out + (end - units);
  }
#endif
  while (units != end) {
    while (units != end && *units < 0x80) *out++ = static_cast<char>(*units++);
    if (units == end) break;
    char32_t cp = *units++;
    // A following unit is consumed only when it completes a pair, so D83D 0041 gives U+FFFD, then
    // "A".
    if (cp >= 0xD800 && cp <= 0xDBFF && units != end && *units >= 0xDC00 && *units <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (*units++ - 0xDC00u);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    // No one-byte case is needed, since the inner loop has already taken everything below 0x80.
    if (cp < 0x800) {
      *out++ = static_cast<char>(0xC0 | (cp >> 6));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (cp >> 12));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (cp >> 18));
      *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

void AppendUTF16AsUTF8(const char16_t* units, std::size_t count, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + kMaxUTF8BytesPerUnit * count);
  // Taken after the resize, which may move the buffer. Measuring from begin keeps the text already
  // in out when the unused tail is cut off.
  char* const begin = &out[0];
  out.resize(static_cast<std::size_t>(EncodeUTF8(units, count, begin + start) - begin));
}

std::string UTF16ToUTF8(const UTF16String& text) {
  std::string out;
  out.reserve(text.size());
  AppendUTF16AsUTF8(text.data(), text.size(), out);
  return out;
}

}  // namespace utility
}  // namespace tessil
