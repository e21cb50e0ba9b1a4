// Escaping text for XML 1.0 in UTF-8.
#include "XmlEscape.h"

namespace vorn_console {
namespace {

// Turns UTF-16 text into escaped UTF-8 appended to a string. The UTF-16 string overload passes its
// data on to the unit loop, and the narrow one first widens its bytes and then takes the same
// path, so one loop decides each escape. That loop copies runs of plain units whole and handles
// what stops a run one unit, or one surrogate pair, at a time.
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendVisible(std::string& out, char16_t unit) {
  static const char kDigits[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 0xF];
}

// Tells whether the unit stands for itself in either place: printable ASCII but for the markup.
bool IsPlain(char16_t unit) {
  return unit >= 0x20 && unit < 0x80 && unit != u'&' && unit != u'<' && unit != u'>' &&
         unit != u'"';
}

}  // namespace

void AppendXml(std::string& out, const char16_t* units, std::size_t count, XmlPlace place) {
  const bool attribute = place == XmlPlace::kAttribute;
  for (std::size_t i = 0; i < count; ++i) {
    // Names and most texts are plain ASCII: the run goes over in one piece.
    std::size_t plain = i;
    while (plain < count && IsPlain(units[plain])) ++plain;
    if (plain != i) {
      const std::size_t start = out.size();
      out.resize(start + (plain - i));
      for (std::size_t j = i; j < plain; ++j) out[start + (j - i)] = static_cast<char>(units[j]);
      // Without this return, a text that ends in a plain run would have the unit past its end read
      // below.
      if (plain == count) return;
      i = plain;
    }
    const char16_t unit = units[i];
    if (unit >= 0x20 && unit < 0x80) {
      switch (unit) {
        case u'&':
          out += "&amp;";
          break;
        case u'<':
          out += "&lt;";
          break;
        case u'>':
          out += "&gt;";
          break;
        case u'"':
          if (attribute) {
            out += "&quot;";
            break;
          }
          out += '"';
          break;
        default:
          out += static_cast<char>(unit);
      }
    } else if (unit < 0x20) {
      if (unit == u'\r') {
        out += "&#13;";
      } else if (unit == u'\n') {
        out += attribute ? "&#10;" : "\n";
      } else if (unit == u'\t') {
        out += attribute ? "&#9;" : "\t";
      } else {
        AppendVisible(out, unit);
      }
    } else if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(units[i + 1])) {
      tessil::utility::AppendUTF16AsUTF8(units + i, 2, out);
      // Steps over the low surrogate; the loop's own increment steps over the high one. A high
      // surrogate that is the last unit fails the bound check above and is written visibly.
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit) || unit == 0xFFFE || unit == 0xFFFF) {
      AppendVisible(out, unit);
    } else {
      tessil::utility::AppendUTF16AsUTF8(&unit, 1, out);
    }
  }
}

void AppendXml(std::string& out, const UTF16String& text, XmlPlace place) {
  AppendXml(out, text.data(), text.size(), place);
}

void AppendXmlNarrow(std::string& out, const std::string& text, XmlPlace place) {
  UTF16String units;
  if (!tessil::utility::UTF8ToUTF16(text, units)) {
    // Drops whatever the failed conversion left, so that the fallback holds one unit per byte.
    units.clear();
    // The cast through unsigned char keeps a byte such as 0xE9 at U+00E9 where char is signed,
    // instead of extending its sign to 0xFFE9.
    for (const char byte : text)
      units.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
  }
  AppendXml(out, units, place);
}

}  // namespace vorn_console
