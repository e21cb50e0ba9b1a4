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

  // Returns path as a request selects with it: "root." put in front unless it begins with "root".
  static UTF16String Normalise(const UTF16String& path);
  // Tells whether the selection path, as Normalise returns it, selects the case qualifiedName by
  // the requests' rule: it is a prefix of the name, comparing code units with only A to Z folded
  // to lower case. With wholeSegments it must also end where a name segment ends: at the end of
  // the name, before a dot of the name, or with a dot of its own, so that root.A.B selects
  // root.A.B and root.A.B.C but not root.A.BC.
  static bool Selects(const UTF16String& selection, const UTF16String& qualifiedName,
                      bool wholeSegments);
  // Tells whether the wildcard pattern, as Normalise returns it, matches the case qualifiedName:
  // "*" stands for any run of code units, dots included, "?" for any one unit, and the other
  // units compare with only A to Z folded to lower case. The pattern matches the whole name, or
  // the name of a suite above the case (the name up to one of its dots): root.Parser.* and
  // root.Parser both match root.Parser.Overflow, root.Par does not.
  static bool Matches(const UTF16String& pattern, const UTF16String& qualifiedName);
};

}  // namespace Vorn
