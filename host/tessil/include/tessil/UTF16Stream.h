// The host's streams of UTF-16 code units.
#pragma once

#include <locale>
#include <ostream>
#include <sstream>

#include "tessil/Export.h"
#include "tessil/UTF16String.h"

namespace tessil {

// The output stream every console request writes to.
using UTF16OutputStream = std::basic_ostream<char16_t>;

// Returns the locale that makes a UTF16OutputStream usable: narrow text is widened one code unit
// per byte, and numbers are written as the classic "C" locale writes them. Every stream of this
// library carries it; a host that builds its own stream over its own buffer imbues it.
TESSIL_API const std::locale& UTF16Locale();

// A UTF-16 output stream that writes into a UTF16String, read back with str().
class oUTF16StringStream
    : public std::basic_ostringstream<char16_t, std::char_traits<char16_t>,
                                      utility::SmallBlockAllocator::STLAllocator<char16_t>> {
 public:
  oUTF16StringStream() { this->imbue(UTF16Locale()); }
};

}  // namespace tessil
