// The two-line heading of a request.
#pragma once

#include <string_view>

#include <tessil/UTF16Stream.h>
#include <tessil/UTF16String.h>

namespace Vorn {

// Writes "TITLE (PATH):" (without the parenthesis for an empty path) and a rule of one dash per
// code unit of that heading.
void PrintBanner(std::u16string_view title, const UTF16String& path,
                 tessil::UTF16OutputStream& stream);

}  // namespace Vorn
