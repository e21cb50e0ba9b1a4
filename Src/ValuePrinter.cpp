// Printing the values of checks: the common types, text with its escapes, and the cut.
#include "Vorn/ValuePrinter.h"

#include <charconv>
#include <locale>
#include <optional>
#include <sstream>

#include <tessil/UTF16String.h>

#include "UTF8Decoding.h"

namespace Vorn {
namespace detail {
namespace {

constexpr std::size_t kPrintedTextLimit = 1024;
constexpr std::size_t kRangeElementLimit = 1024;
constexpr char kCutMarker[] = "...(cut)";
constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHex(std::string& out, unsigned long long value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out.push_back(kHexDigits[(value >> shift) & 0xF]);
  }
}

// Appends a code point inside quotes: C's escapes where C has one, the quote and the backslash
// escaped, other control characters as \xHH (C0 and DEL) or \u00HH (C1), the rest as UTF-8.
void AppendCodePoint(std::string& out, char32_t codePoint, char quote) {
  switch (codePoint) {
    case U'\0':
      out += "\\0";
      return;
    case U'\a':
      out += "\\a";
      return;
    case U'\b':
      out += "\\b";
      return;
    case U'\f':
      out += "\\f";
      return;
    case U'\n':
      out += "\\n";
      return;
    case U'\r':
      out += "\\r";
      return;
    case U'\t':
      out += "\\t";
      return;
    case U'\v':
      out += "\\v";
      return;
    case U'\\':
      out += "\\\\";
      return;
    default:
      break;
  }
  if (codePoint == static_cast<char32_t>(quote)) {
    out.push_back('\\');
    out.push_back(quote);
  } else if (codePoint < 0x20 || codePoint == 0x7F) {
    out += "\\x";
    AppendHex(out, codePoint, 2);
  } else if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0xA0) {
    out += "\\u";
    AppendHex(out, codePoint, 4);
  } else {
    AppendCodePointAsUTF8(codePoint, out);
  }
}

// Appends a UTF-32 unit: a code point, or \uHHHH (a surrogate) or \UHHHHHHHH (beyond U+10FFFF).
void AppendUTF32Unit(std::string& out, char32_t unit, char quote) {
  if (unit >= 0xD800 && unit <= 0xDFFF) {
    out += "\\u";
    AppendHex(out, unit, 4);
  } else if (unit > 0x10FFFF) {
    out += "\\U";
    AppendHex(out, unit, 8);
  } else {
    AppendCodePoint(out, unit, quote);
  }
}

// Appends UTF-16 units: pairs as their code point, a lone surrogate as \uHHHH.
void AppendUTF16Units(std::string& out, std::u16string_view units, char quote) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      AppendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00), quote);
      ++i;
    } else {
      AppendUTF32Unit(out, unit, quote);
    }
  }
}

// Appends UTF-8 text: each valid sequence as its code point, any other byte as \xHH.
void AppendUTF8Text(std::string& out, std::string_view text, char quote) {
  while (!text.empty()) {
    char32_t codePoint = 0;
    const std::size_t length = tessil::utility::DecodeUTF8(text, codePoint);
    if (length == 0) {
      out += "\\x";
      AppendHex(out, static_cast<unsigned char>(text[0]), 2);
      text.remove_prefix(1);
    } else {
      AppendCodePoint(out, codePoint, quote);
      text.remove_prefix(length);
    }
  }
}

void Write(std::ostream& out, const std::string& text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Writes opening, what append appends, and the closing quote.
template <typename Append>
void WriteQuoted(std::ostream& out, const char* opening, char quote, Append append) {
  std::string text = opening;
  append(text);
  text += quote;
  Write(out, text);
}

template <typename Number>
void WriteNumber(std::ostream& out, Number value) {
  char digits[64];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  out.write(digits, end.ptr - digits);
}

// Wide text is UTF-16 where wchar_t has 16 bits and UTF-32 where it has 32.
template <typename Wide>
void AppendWide(std::string& out, std::basic_string_view<Wide> text, char quote) {
  if constexpr (sizeof(Wide) == sizeof(char16_t)) {
    std::u16string units(text.begin(), text.end());
    AppendUTF16Units(out, units, quote);
  } else {
    for (const Wide unit : text) AppendUTF32Unit(out, static_cast<char32_t>(unit), quote);
  }
}

}  // namespace

void PrintBool(std::ostream& out, bool value) { out << (value ? "true" : "false"); }

void PrintSigned(std::ostream& out, long long value) { WriteNumber(out, value); }

void PrintUnsigned(std::ostream& out, unsigned long long value) { WriteNumber(out, value); }

// The shortest text that reads back as the same value.
void PrintFloating(std::ostream& out, float value) { WriteNumber(out, value); }
void PrintFloating(std::ostream& out, double value) { WriteNumber(out, value); }
void PrintFloating(std::ostream& out, long double value) { WriteNumber(out, value); }

void PrintChar(std::ostream& out, char value) {
  WriteQuoted(out, "'", '\'', [value](std::string& text) {
    const auto byte = static_cast<unsigned char>(value);
    if (byte >= 0x80) {
      text += "\\x";
      AppendHex(text, byte, 2);
    } else {
      AppendCodePoint(text, byte, '\'');
    }
  });
}

void PrintChar(std::ostream& out, char16_t value) {
  WriteQuoted(out, "u'", '\'', [value](std::string& text) { AppendUTF32Unit(text, value, '\''); });
}

void PrintChar(std::ostream& out, char32_t value) {
  WriteQuoted(out, "U'", '\'', [value](std::string& text) { AppendUTF32Unit(text, value, '\''); });
}

void PrintChar(std::ostream& out, wchar_t value) {
  WriteQuoted(out, "L'", '\'',
              [value](std::string& text) { AppendWide(text, std::wstring_view(&value, 1), '\''); });
}

void PrintText(std::ostream& out, std::string_view text) {
  WriteQuoted(out, "\"", '"', [text](std::string& printed) { AppendUTF8Text(printed, text, '"'); });
}

void PrintText(std::ostream& out, std::u16string_view text) {
  WriteQuoted(out, "u\"", '"',
              [text](std::string& printed) { AppendUTF16Units(printed, text, '"'); });
}

void PrintText(std::ostream& out, std::u32string_view text) {
  WriteQuoted(out, "U\"", '"', [text](std::string& printed) {
    for (const char32_t unit : text) AppendUTF32Unit(printed, unit, '"');
  });
}

void PrintText(std::ostream& out, std::wstring_view text) {
  WriteQuoted(out, "L\"", '"', [text](std::string& printed) { AppendWide(printed, text, '"'); });
}

void PrintNull(std::ostream& out) { out << "nullptr"; }

void PrintAddress(std::ostream& out, std::uintptr_t address) {
  std::string text = "0x";
  int digits = 1;
  while (digits < 16 && (address >> (digits * 4)) != 0) ++digits;
  AppendHex(text, address, digits);
  Write(out, text);
}

void PrintBytes(std::ostream& out, const void* bytes, std::size_t size) {
  std::string text = "<" + std::to_string(size) + (size == 1 ? " byte:" : " bytes:");
  const auto* byte = static_cast<const unsigned char*>(bytes);
  // More bytes than this cannot show within a printed value.
  const std::size_t shown = size < kPrintedTextLimit / 3 + 1 ? size : kPrintedTextLimit / 3 + 1;
  for (std::size_t i = 0; i < shown; ++i) {
    text += ' ';
    AppendHex(text, byte[i], 2);
  }
  text += shown < size ? " ...>" : ">";
  Write(out, text);
}

bool PrintSeparator(std::ostream& out, std::size_t index) {
  if (index == 0) return true;
  if (index >= kRangeElementLimit) {
    out << ", ...";
    return false;
  }
  out << ", ";
  return true;
}

namespace {

// Returns a stream with no text, the default formatting and the classic locale.
std::ostringstream& ResetStream(std::ostringstream& out) {
  out.str(std::string());
  out.clear();
  out.flags(std::ios_base::dec | std::ios_base::skipws);
  out.precision(6);
  out.width(0);
  out.fill(' ');
  if (out.getloc() != std::locale::classic()) out.imbue(std::locale::classic());
  return out;
}

}  // namespace

std::string PrintedText(PrintFunction print, const void* value) {
  // Making a stream costs more than printing a number into it: each thread keeps one, and a
  // printer that prints a value of its own through PrintedText meanwhile gets a stream of its own.
  thread_local std::ostringstream kept;
  thread_local bool busy = false;
  std::optional<std::ostringstream> fresh;
  const bool useKept = !busy;
  std::ostringstream& out = ResetStream(useKept ? kept : fresh.emplace());
  struct Release {
    bool active;
    ~Release() {
      if (active) busy = false;
    }
  } release{useKept};
  busy = true;
  print(out, value);
  std::string text = out.str();
  if (text.size() > kPrintedTextLimit) {
    std::size_t cut = kPrintedTextLimit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    text += kCutMarker;
  }
  return text;
}

}  // namespace detail
}  // namespace Vorn
