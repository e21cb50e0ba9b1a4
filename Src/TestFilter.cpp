// The filter interface and the selection rule it offers to filters.
#include "Vorn/TestFilter.h"

#include "FoldedPrefix.h"
#include "SelectionPath.h"

namespace Vorn {

TestFilter::~TestFilter() = default;

void TestFilter::Start(const UTF16String&) {}

UTF16String TestFilter::Normalise(const UTF16String& path) { return SelectionPath(path); }

bool TestFilter::Selects(const UTF16String& selection, const UTF16String& qualifiedName,
                         bool wholeSegments) {
  if (!IsFoldedPrefix(selection, qualifiedName)) return false;
  if (!wholeSegments) return true;
  const std::size_t end = selection.size();
  return end == qualifiedName.size() || qualifiedName[end] == u'.' ||
         (end != 0 && selection[end - 1] == u'.');
}

}  // namespace Vorn
