// Escaping control characters and ill-formed UTF-8 for display.
#include "EscapedText.h"

#include <tessil/UTF16String.h>

namespace vorn_console {
namespace {

bool IsControl(char32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

void AppendEscaped(unsigned char byte, std::string& out) {
  static const char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

}  // namespace

std::string EscapedText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t codePoint = 0;
    const std::size_t length = tessil::utility::DecodeUTF8(bytes.substr(at), codePoint);
    if (length == 0 || IsControl(codePoint)) {
      // A control character in two bytes (C1) is escaped byte by byte, like an ill-formed one.
      const std::size_t count = length == 0 ? 1 : length;
      for (std::size_t i = 0; i < count; ++i) {
        AppendEscaped(static_cast<unsigned char>(bytes[at + i]), out);
      }
      at += count;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::string EscapedText(const UTF16String& text) {
  return EscapedText(tessil::utility::UTF16ToUTF8(text));
}

}  // namespace vorn_console
