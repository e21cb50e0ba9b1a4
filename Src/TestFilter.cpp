// The filter interface and the selection rule it offers to filters.
#include "Vorn/TestFilter.h"

#include "Vorn/TestNames.h"

namespace Vorn {

TestFilter::~TestFilter() = default;

void TestFilter::Start(const UTF16String&) {}

bool TestFilter::AcceptsCase(const TestCaseBase&, const UTF16String& qualifiedName) {
  return Accepts(qualifiedName);
}

UTF16String TestFilter::Normalise(const UTF16String& path) { return TestNames::Normalise(path); }

bool TestFilter::Selects(const UTF16String& selection, const UTF16String& qualifiedName,
                         bool wholeSegments) {
  return TestNames::Selects(selection, qualifiedName, wholeSegments);
}

}  // namespace Vorn
