// Conversions between the host's UTF-16 strings and narrow text.
#include "tessil/UTF16String.h"

#include <cstring>

namespace tessil {
namespace utility {

UTF16String AsciiToUTF16(const char* text) {
  UTF16String result;
  const std::size_t length = std::strlen(text);
  result.resize(length);
  for (std::size_t i = 0; i < length; ++i) {
    result[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
  }
  return result;
}

bool UTF8ToUTF16(std::string_view text, UTF16String& out) {
  out.clear();
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned lead = *p++;
    if (lead < 0x80) {
      out.push_back(static_cast<char16_t>(lead));
      continue;
    }
    unsigned count = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      count = 1;
      cp = lead & 0x1Fu;
      min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      count = 2;
      cp = lead & 0x0Fu;
      min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      count = 3;
      cp = lead & 0x07u;
      min = 0x10000;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - p) < count) return false;
    for (unsigned i = 0; i < count; ++i) {
      const unsigned next = *p++;
      if ((next & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (next & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return true;
}

void AppendUTF16AsUTF8(const char16_t* units, std::size_t count, std::string& out) {
  // Room for the longest form, three bytes a unit (a pair takes four for its two units), then cut
  // back to what was written: one pass, no check of the capacity per byte.
  const std::size_t start = out.size();
  out.resize(start + 3 * count);
  char* const begin = &out[0];
  char* p = begin + start;
  for (std::size_t i = 0; i < count; ++i) {
    // Runs of ASCII, the common case, go byte for unit without the checks below.
    while (i < count && units[i] < 0x80) *p++ = static_cast<char>(units[i++]);
    if (i == count) break;
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x800) {
      *p++ = static_cast<char>(0xC0 | (cp >> 6));
      *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *p++ = static_cast<char>(0xE0 | (cp >> 12));
      *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *p++ = static_cast<char>(0xF0 | (cp >> 18));
      *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  out.resize(static_cast<std::size_t>(p - begin));
}

std::string UTF16ToUTF8(const UTF16String& text) {
  std::string out;
  out.reserve(text.size());
  AppendUTF16AsUTF8(text.data(), text.size(), out);
  return out;
}

}  // namespace utility
}  // namespace tessil
