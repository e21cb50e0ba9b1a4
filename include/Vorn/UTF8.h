// Writing UTF-8 text to a UTF-16 stream, such as a test's trace stream.
#pragma once

#include <string_view>

#include <tessil/UTF16Stream.h>

#include "Vorn/Export.h"

namespace Vorn {

// UTF-8 text on its way to a UTF-16 stream. The stream's own narrow insertion widens each byte to
// one unit, which is right for ASCII only; this converts the text instead:
//
//   context.TraceOut() << Vorn::UTF8("café") << std::endl;
//
// Characters outside the basic plane become surrogate pairs; a byte that is not part of valid
// UTF-8 becomes U+FFFD. The text is not copied: it must outlive the insertion.
struct UTF8 {
  explicit UTF8(std::string_view utf8) : text(utf8) {}
  std::string_view text;
};

// Writes the text as UTF-16, honouring the stream's width and fill as a string does.
VORNUNITTESTING_API tessil::UTF16OutputStream& operator<<(tessil::UTF16OutputStream& out,
                                                          const UTF8& text);

}  // namespace Vorn
