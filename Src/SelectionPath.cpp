// The selection path a request's path stands for.
#include "SelectionPath.h"

namespace Vorn {
namespace {

const char16_t kRoot[] = u"root";
constexpr std::size_t kRootLength = 4;

}  // namespace

UTF16String SelectionPath(const UTF16String& path) {
  // Only an occurrence of "root" at the very start counts; the first occurrence decides.
  if (path.compare(0, kRootLength, kRoot) == 0) return path;
  UTF16String normalised;
  normalised.reserve(kRootLength + 1 + path.size());
  normalised.append(kRoot, kRootLength).append(1, u'.').append(path);
  return normalised;
}

}  // namespace Vorn
