// The JSON listing of the selected cases.
#include "CaseList.h"

#include <optional>
#include <string>
#include <string_view>

#include <Vorn/TestNames.h>
#include <Vorn/TestTags.h>

namespace vorn_console {
namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendHex(UTF16String& out, char16_t unit) {
  static const char16_t kDigits[] = u"0123456789abcdef";
  out += u"\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 0xF];
}

// Appends text as a JSON string, quotes included.
void AppendString(UTF16String& out, const UTF16String& text) {
  out += u'"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit == u'"' || unit == u'\\') {
      out += u'\\';
      out += unit;
    } else if (unit == u'\n') {
      out += u"\\n";
    } else if (unit == u'\r') {
      out += u"\\r";
    } else if (unit == u'\t') {
      out += u"\\t";
    } else if (unit < 0x20 || unit == 0x7F || unit == u';' || unit == u'[' || unit == u']') {
      // The short escapes must be tested before this branch, which would also take newline, return
      // and tab.
      AppendHex(out, unit);
    } else if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      out += unit;
      // Takes the low half along with its high half; left for the next round, it would be escaped
      // as a lone surrogate.
      out += text[++i];
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      AppendHex(out, unit);
    } else {
      out += unit;
    }
  }
  out += u'"';
}

// Begins with a comma, so an object needs a field before it. The key is written unescaped and must
// need no escaping.
void AppendField(UTF16String& out, const char16_t* key, const UTF16String& value) {
  out += u", \"";
  out += key;
  out += u"\": ";
  AppendString(out, value);
}

// Returns the file name, which the compiler wrote in UTF-8; a byte that is not is kept as the
// character of its value.
UTF16String FileName(const std::string& file) {
  UTF16String wide;
  if (tessil::utility::UTF8ToUTF16(file, wide)) return wide;
  // Drops whatever the failed conversion may have left before starting again byte by byte: 0xE9
  // becomes U+00E9.
  wide.clear();
  for (const char byte : file) wide += static_cast<char16_t>(static_cast<unsigned char>(byte));
  return wide;
}

}  // namespace

UTF16String CaseListJson(const std::vector<Vorn::CaseInfo>& cases) {
  UTF16String out;
  for (const Vorn::CaseInfo& info : cases) {
    const Vorn::CaseName& name = info.name;
    out += u"{\"name\": ";
    AppendString(out, name.qualifiedName);
    AppendField(out, u"case", name.name);
    AppendField(out, u"suite", name.SuitePath());
    const UTF16String display = name.DisplayName();
    AppendField(out, u"display", display);
    // The top-level suite is the display name's first segment, when the case has a suite below
    // the root.
    UTF16String top;
    // Equal lengths mean that no suite precedes the name, and top stays empty. "Parser.Max" has 10
    // units against 3 for "Max", so top becomes "Parser".
    if (display.size() != name.name.size()) {
      top = display.substr(0, display.find(Vorn::TestNames::kSeparator));
    }
    AppendField(out, u"top", top);
    if (!info.file.empty()) {
      AppendField(out, u"file", FileName(info.file));
      out += u", \"line\": ";
      // The digits are ASCII, so widening each char is enough.
      for (const char digit : std::to_string(info.line)) out += static_cast<char16_t>(digit);
    }
    // TakeFirst shortens this local view, not info.tags.
    std::string_view tags = info.tags;
    // The first tag is taken before the key is written, so a case without tags gets no "tags"
    // field instead of an empty array.
    if (std::optional<std::string_view> tag = Vorn::TestTags::TakeFirst(tags)) {
      out += u", \"tags\": [";
      // The step fetches the next tag and then clears first, so "[a][b]" gives "a", then a comma
      // and "b"; an empty optional ends the loop.
      for (bool first = true; tag; tag = Vorn::TestTags::TakeFirst(tags), first = false) {
        if (!first) out += u", ";
        UTF16String wide;
        tessil::utility::UTF8ToUTF16(std::string(*tag), wide);
        AppendString(out, wide);
      }
      out += u"]";
    }
    // Written only when true; a reader must take its absence as false.
    if (info.serial) out += u", \"serial\": true";
    // Ends every object, the last included; no cases give an empty text.
    out += u"}\n";
  }
  return out;
}

}  // namespace vorn_console
