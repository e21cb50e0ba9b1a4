// UTF-8 text into UTF-16: the trace-stream insertion and the lenient conversion behind it.
#include "Vorn/UTF8.h"

#include "UTF8Decoding.h"

namespace Vorn {
namespace detail {

std::size_t DecodeUTF8Sequence(std::string_view text, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // The host's strict conversion judges the one sequence: overlong forms, surrogates and values
  // beyond U+10FFFF are refused there.
  UTF16String units;
  if (length == 1 || length > text.size() ||
      !tessil::utility::UTF8ToUTF16(text.substr(0, length), units)) {
    return 0;
  }
  codePoint = units.size() == 2 ? 0x10000 + ((static_cast<char32_t>(units[0]) - 0xD800) << 10) +
                                      (static_cast<char32_t>(units[1]) - 0xDC00)
                                : static_cast<char32_t>(units[0]);
  return length;
}

UTF16String UTF8ToUTF16Lenient(std::string_view text) {
  UTF16String result;
  if (tessil::utility::UTF8ToUTF16(text, result)) return result;
  result.clear();
  UTF16String piece;
  while (!text.empty()) {
    char32_t codePoint = 0;
    const std::size_t length = DecodeUTF8Sequence(text, codePoint);
    if (length == 0) {
      result.push_back(u'\xFFFD');
      text.remove_prefix(1);
      continue;
    }
    tessil::utility::UTF8ToUTF16(text.substr(0, length), piece);
    result.append(piece);
    text.remove_prefix(length);
  }
  return result;
}

void AppendCodePointAsUTF8(char32_t codePoint, std::string& out) {
  char16_t units[2];
  std::size_t count = 1;
  if (codePoint >= 0x10000) {
    units[0] = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    count = 2;
  } else {
    units[0] = static_cast<char16_t>(codePoint);
  }
  tessil::utility::AppendUTF16AsUTF8(units, count, out);
}

}  // namespace detail

tessil::UTF16OutputStream& operator<<(tessil::UTF16OutputStream& out, const UTF8& text) {
  return out << detail::UTF8ToUTF16Lenient(text.text);
}

}  // namespace Vorn
