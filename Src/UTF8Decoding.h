// Reading UTF-8 text that may not be valid, for names and messages.
#pragma once

#include <cstddef>
#include <string_view>

#include <tessil/UTF16String.h>

namespace Vorn {
namespace detail {

// Returns the number of bytes of the UTF-8 sequence at the start of text and its code point in
// codePoint, or 0 when it does not start with a valid sequence. text is not empty.
std::size_t DecodeUTF8Sequence(std::string_view text, char32_t& codePoint);

// Returns the UTF-8 text as UTF-16; a byte that is not part of valid UTF-8 becomes U+FFFD.
UTF16String UTF8ToUTF16Lenient(std::string_view text);

// Appends the UTF-8 form of a code point of the basic or a supplementary plane to out.
void AppendCodePointAsUTF8(char32_t codePoint, std::string& out);

}  // namespace detail
}  // namespace Vorn
