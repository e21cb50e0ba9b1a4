// Bytes of a line made safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

#include <tessil/UTF16String.h>

namespace vorn_console {

// Returns bytes with everything that could move the cursor, change colours or otherwise act on a
// terminal written as \xHH instead: control characters (C0, DEL and C1, so NUL and the escape
// character too) and bytes that are not part of well-formed UTF-8. Printable text, ASCII or not,
// stays as it is.
std::string EscapedText(std::string_view bytes);

// Returns the UTF-16 text as UTF-8, escaped the same way; a unit that is no part of a well-formed
// character (a lone surrogate) is shown as the bytes it encodes to, escaped.
std::string EscapedText(const UTF16String& text);

}  // namespace vorn_console
