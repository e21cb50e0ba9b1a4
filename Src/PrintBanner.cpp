// The heading of a listing or run request.
#include "PrintBanner.h"

#include <ostream>

namespace Vorn {
namespace {

constexpr std::u16string_view kPathOpen = u" (";
constexpr std::u16string_view kPathClose = u")";
constexpr std::u16string_view kHeadingEnd = u":";

}  // namespace

void PrintBanner(std::u16string_view title, const UTF16String& path,
                 tessil::UTF16OutputStream& stream) {
  UTF16String heading(title);
  if (!path.empty()) {
    heading += kPathOpen;
    heading += path;
    heading += kPathClose;
  }
  heading += kHeadingEnd;
  stream << heading << std::endl;
  // The rule covers the parenthesised path and the colon too: the title "Run" with the path "a.b"
  // gives "Run (a.b):" and ten dashes. A character stored as a surrogate pair gets two.
  for (std::size_t i = 0; i < heading.size(); ++i) stream.put(u'-');
  stream.flush();
  stream << std::endl;
}

}  // namespace Vorn
