// The filter interface and the selection rule it offers to filters.
#include "Vorn/TestFilter.h"

#include "FoldedPrefix.h"

namespace Vorn {
namespace {

const char16_t kRoot[] = u"root";
constexpr std::size_t kRootLength = 4;

}  // namespace

TestFilter::~TestFilter() = default;

void TestFilter::Start(const UTF16String&) {}

UTF16String TestFilter::Normalise(const UTF16String& path) {
  if (path.compare(0, kRootLength, kRoot) == 0) return path;
  UTF16String normalised;
  normalised.reserve(kRootLength + 1 + path.size());
  normalised.append(kRoot, kRootLength).append(1, u'.').append(path);
  return normalised;
}

bool TestFilter::Selects(const UTF16String& selection, const UTF16String& qualifiedName,
                         bool wholeSegments) {
  if (!IsFoldedPrefix(selection, qualifiedName)) return false;
  if (!wholeSegments) return true;
  const std::size_t end = selection.size();
  return end == qualifiedName.size() || qualifiedName[end] == u'.' ||
         (end != 0 && selection[end - 1] == u'.');
}

}  // namespace Vorn
