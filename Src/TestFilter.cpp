// The filter interface and the selection rule it offers to filters.
#include "Vorn/TestFilter.h"

#include "FoldedPrefix.h"
#include "SelectionPath.h"

namespace Vorn {

TestFilter::~TestFilter() = default;

void TestFilter::Start(const UTF16String&) {}

bool TestFilter::AcceptsCase(const TestCaseBase&, const UTF16String& qualifiedName) {
  return Accepts(qualifiedName);
}

UTF16String TestFilter::Normalise(const UTF16String& path) { return SelectionPath(path); }

bool TestFilter::Selects(const UTF16String& selection, const UTF16String& qualifiedName,
                         bool wholeSegments) {
  if (!IsFoldedPrefix(selection, qualifiedName)) return false;
  if (!wholeSegments) return true;
  const std::size_t end = selection.size();
  return end == qualifiedName.size() || qualifiedName[end] == u'.' ||
         (end != 0 && selection[end - 1] == u'.');
}

bool TestFilter::Matches(const UTF16String& pattern, const UTF16String& qualifiedName) {
  // Matched left to right; on a mismatch the last "*" seen takes one unit more and the rest of the
  // pattern starts again after it. Trying the later places only for the last "*" is enough: what
  // an earlier one could still take, the last one takes as well.
  constexpr std::size_t kNone = UTF16String::npos;
  const std::size_t patternSize = pattern.size();
  const std::size_t nameSize = qualifiedName.size();
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = kNone;
  std::size_t starTakesTo = 0;
  for (;;) {
    if (p < patternSize && pattern[p] == u'*') {
      star = p++;
      starTakesTo = n;
      continue;
    }
    if (p == patternSize) {
      // The whole name, or the name of a suite above the case.
      if (n == nameSize || qualifiedName[n] == u'.') return true;
    } else if (n < nameSize && (pattern[p] == u'?' ||
                                FoldAsciiUpper(pattern[p]) == FoldAsciiUpper(qualifiedName[n]))) {
      ++p;
      ++n;
      continue;
    }
    if (star == kNone || starTakesTo == nameSize) return false;
    p = star + 1;
    n = ++starTakesTo;
  }
}

}  // namespace Vorn
