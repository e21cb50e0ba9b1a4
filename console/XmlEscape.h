// Text made safe for an XML 1.0 document in UTF-8.
#pragma once

#include <cstddef>
#include <string>

#include <tessil/UTF16String.h>

namespace vorn_console {

// Where escaped text goes: the content of an element, or an attribute value in double quotes.
enum class XmlPlace { kContent, kAttribute };

// Appends the UTF-16 text to out as UTF-8 that a parser reads back unchanged: the markup
// characters as entities (in an attribute also the quote, tab and line ends, which a parser would
// otherwise normalise), a carriage return as a character reference. What XML 1.0 cannot hold at
// all, the control characters other than tab and line ends, U+FFFE, U+FFFF and lone surrogates,
// is written visibly as "\uXXXX" with the unit's four hexadecimal digits.
void AppendXml(std::string& out, const char16_t* units, std::size_t count, XmlPlace place);
void AppendXml(std::string& out, const UTF16String& text, XmlPlace place);

// Appends narrow text the same way: read as UTF-8 where it is well-formed, otherwise one unit per
// byte.
void AppendXmlNarrow(std::string& out, const std::string& text, XmlPlace place);

}  // namespace vorn_console
