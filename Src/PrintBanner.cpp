// The heading of a listing or run request.
#include "PrintBanner.h"

#include <ostream>

namespace Vorn {

void PrintBanner(const UTF16String& title, const UTF16String& path,
                 tessil::UTF16OutputStream& stream) {
  UTF16String heading = title;
  if (!path.empty()) {
    heading += u" (";
    heading += path;
    heading += u")";
  }
  heading += u":";
  stream << heading << std::endl;
  for (std::size_t i = 0; i < heading.size(); ++i) stream.put(u'-');
  stream.flush();
  stream << std::endl;
}

}  // namespace Vorn
