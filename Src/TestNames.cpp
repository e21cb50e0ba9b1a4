// Test names and selection: the one place that knows the root's name and the selection rule.
#include "Vorn/TestNames.h"

#include "Constants.h"
#include "PathTokenizer.h"

namespace Vorn {
namespace TestNames {
namespace {

// The root suite's name. The driver's root suite adopts this text, so it lives as the library.
constexpr char kRootName[] = "root";
constexpr std::size_t kRootLength = sizeof(kRootName) - 1;

}  // namespace

const char* RootName() { return kRootName; }

bool BeginsWithRoot(const UTF16String& path) {
  // Only an occurrence at the very start counts; the first occurrence decides.
  if (path.size() < kRootLength) return false;
  for (std::size_t i = 0; i < kRootLength; ++i) {
    if (path[i] != static_cast<char16_t>(kRootName[i])) return false;
  }
  return true;
}

UTF16String Normalise(const UTF16String& path) {
  if (BeginsWithRoot(path)) return path;
  UTF16String normalised;
  normalised.reserve(kRootLength + 1 + path.size());
  normalised.assign(kRootName, kRootName + kRootLength);
  normalised.append(1, kSeparator).append(path);
  return normalised;
}

bool Selects(const UTF16String& selection, const UTF16String& qualifiedName, bool wholeSegments) {
  if (!IsFoldedPrefix(selection, qualifiedName)) return false;
  if (!wholeSegments) return true;
  const std::size_t end = selection.size();
  return end == qualifiedName.size() || qualifiedName[end] == kSeparator ||
         (end != 0 && selection[end - 1] == kSeparator);
}

bool Matches(const UTF16String& pattern, const UTF16String& qualifiedName) {
  // Matched left to right; on a mismatch the last "*" seen takes one unit more and the rest of the
  // pattern starts again after it. Trying the later places only for the last "*" is enough: what
  // an earlier one could still take, the last one takes as well.
  constexpr std::size_t kNone = UTF16String::npos;
  const std::size_t patternSize = pattern.size();
  const std::size_t nameSize = qualifiedName.size();
  // The units before the first wildcard that stand equal in both match under any letter case; most
  // patterns share their first units ("root." at least) with every name they are asked about.
  const std::size_t common = patternSize < nameSize ? patternSize : nameSize;
  std::size_t p = 0;
  while (p < common && pattern[p] == qualifiedName[p] && pattern[p] != u'*' && pattern[p] != u'?') {
    ++p;
  }
  std::size_t n = p;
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
      if (n == nameSize || qualifiedName[n] == kSeparator) return true;
    } else if (n < nameSize && (pattern[p] == u'?' || Fold(pattern[p]) == Fold(qualifiedName[n]))) {
      ++p;
      ++n;
      continue;
    }
    if (star == kNone || starTakesTo == nameSize) return false;
    p = star + 1;
    n = ++starTakesTo;
  }
}

std::size_t DisplayStart(const UTF16String& suitePath) {
  // The first token is the root's name; the display starts where the tokenizer stands after it
  // and the separators that follow it.
  PathTokenizer tokenizer(suitePath, Constants::kPathSeparator, true);
  tokenizer.NextToken();
  return tokenizer.Position() == UTF16String::npos ? suitePath.size() : tokenizer.Position();
}

std::size_t SuitePathLength(const UTF16String& qualifiedName, std::size_t nameLength) {
  return SuitePathLength(qualifiedName.size(), nameLength);
}

UTF16String DisplayName(const UTF16String& qualifiedName, const UTF16String& name) {
  // The suite path with its separator: where the walk stood when it met the case.
  const std::size_t suiteEnd = qualifiedName.size() - name.size();
  const std::size_t start = DisplayStart(qualifiedName.substr(0, suiteEnd));
  return qualifiedName.substr(start);
}

}  // namespace TestNames
}  // namespace Vorn
