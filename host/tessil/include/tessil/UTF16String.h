// The host's UTF-16 string type and the conversions between it and narrow text.
#pragma once

#include <string>
#include <string_view>

#include "tessil/Export.h"
#include "tessil/SmallBlockAllocator.h"

// A string of UTF-16 code units with the host's allocator; used unqualified throughout the host.
using UTF16String = std::basic_string<char16_t, std::char_traits<char16_t>,
                                      tessil::utility::SmallBlockAllocator::STLAllocator<char16_t>>;

namespace tessil {
namespace utility {

// Returns the zero-terminated ASCII text as UTF-16, one code unit per byte.
TESSIL_API UTF16String AsciiToUTF16(const char* text);

// Returns the length of the well-formed UTF-8 sequence at the start of text (shortest form, no
// surrogates, at most U+10FFFF) and sets codePoint to what it encodes; returns 0, leaving
// codePoint alone, when text is empty or starts with no such sequence. The one UTF-8 decoder of
// the host and the framework: every conversion and check of UTF-8 goes through it.
TESSIL_API std::size_t DecodeUTF8(std::string_view text, char32_t& codePoint);

// Tells whether text is well-formed UTF-8 throughout.
TESSIL_API bool IsValidUTF8(std::string_view text);

// Returns the UTF-8 text as UTF-16; a byte that starts no well-formed sequence becomes U+FFFD.
TESSIL_API UTF16String UTF8ToUTF16Lenient(std::string_view text);

// Converts UTF-8 text to UTF-16 (surrogate pairs outside the basic plane) into out; returns false,
// leaving out unspecified, when the text is not well-formed UTF-8.
TESSIL_API bool UTF8ToUTF16(std::string_view text, UTF16String& out);

// The most bytes of UTF-8 that one UTF-16 unit turns into (a pair takes four for its two units).
constexpr std::size_t kMaxUTF8BytesPerUnit = 3;

// Writes the UTF-8 form of the UTF-16 units at out, which has room for kMaxUTF8BytesPerUnit
// bytes a unit; a lone surrogate becomes U+FFFD. Returns the end of what was written.
TESSIL_API char* EncodeUTF8(const char16_t* units, std::size_t count, char* out);

// Appends the UTF-8 form of the UTF-16 units to out; a lone surrogate becomes U+FFFD.
TESSIL_API void AppendUTF16AsUTF8(const char16_t* units, std::size_t count, std::string& out);

// Returns the UTF-8 form of the UTF-16 text; a lone surrogate becomes U+FFFD.
TESSIL_API std::string UTF16ToUTF8(const UTF16String& text);

}  // namespace utility
}  // namespace tessil
