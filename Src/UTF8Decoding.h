// Writing code points as UTF-8, for names and messages. Reading UTF-8 is the host's
// (tessil/UTF16String.h).
#pragma once

#include <string>

namespace Vorn {
namespace detail {

// Appends the UTF-8 form of a code point of the basic or a supplementary plane to out.
void AppendCodePointAsUTF8(char32_t codePoint, std::string& out);

}  // namespace detail
}  // namespace Vorn
