// UTF-8 text into UTF-16 for the trace stream, and code points into UTF-8.
#include "Vorn/UTF8.h"

#include "UTF8Decoding.h"

namespace Vorn {
namespace detail {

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
  return out << tessil::utility::UTF8ToUTF16Lenient(text.text);
}

}  // namespace Vorn
