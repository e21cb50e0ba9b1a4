// Filters: a host's way to narrow what a request's path selects.
#pragma once

#include <tessil/UTF16String.h>

#include "Vorn/Export.h"

namespace Vorn {

class TestCaseBase;

// Narrows the selection of every listing and run request while it is set on the driver
// (TestDriver::SetFilter). Before each walk over a request's test cases the driver calls Start;
// during the walk every case that the request's path selects is offered to AcceptsCase, once, in
// walk order. A case that it refuses is treated as one the path does not select: it gets no line,
// is not run, counted or summed up. A walk may also end early (an error ends a run), so a filter
// that counts starts its count afresh in Start. The calls come on the thread of the request.
// The host owns the filter, which must stay alive while it is set.
class VORNUNITTESTING_API TestFilter {
 public:
  TestFilter() = default;
  TestFilter(const TestFilter&) = default;
  TestFilter& operator=(const TestFilter&) = default;
  virtual ~TestFilter();

  // Called before each walk over the cases of a request, with the request's selection path: its
  // path as Normalise returns it. Does nothing unless overridden.
  virtual void Start(const UTF16String& selection);
  // Tells whether the request takes the case that its path selects, named by its qualified name.
  virtual bool Accepts(const UTF16String& qualifiedName) = 0;
  // Tells whether the request takes testCase, named qualifiedName, that its path selects: what
  // the driver asks. Answers what Accepts answers for the name unless overridden, as by a filter
  // that looks at the case itself, such as its tags (TestTags::Of).
  virtual bool AcceptsCase(const TestCaseBase& testCase, const UTF16String& qualifiedName);

  // Returns path as a request selects with it; the same as TestNames::Normalise.
  static UTF16String Normalise(const UTF16String& path);
  // Tells whether the selection path selects the case qualifiedName by the requests' rule, by
  // prefix or by whole segments; the same as TestNames::Selects.
  static bool Selects(const UTF16String& selection, const UTF16String& qualifiedName,
                      bool wholeSegments);
};

}  // namespace Vorn
