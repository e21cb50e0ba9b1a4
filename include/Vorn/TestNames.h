// Test names and selection: how a qualified name is formed and shown, and which names a path
// selects. Every part of the framework, the console and the CMake helpers (through the console's
// machine listing) names and selects cases by these rules and no others.
//
// A qualified name is the dotted path of a case from the root suite: the names of the suites
// above it, each followed by ".", then the case's own name, such as root.Parser.Overflow. A name
// may itself hold dots, so the case's own name is needed to tell where its suite path ends.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include <tessil/UTF16String.h>

#include "Vorn/Export.h"

namespace Vorn {
namespace TestNames {

// The separator of the segments of a path.
constexpr char16_t kSeparator = u'.';

// Returns the root suite's name, "root", ASCII text of static storage: the first segment of every
// qualified name in the driver's tree.
VORNUNITTESTING_API const char* RootName();

// Folds A to Z to a to z and leaves every other code unit as it is: selection's letter-case rule.
constexpr char16_t Fold(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

// Tells whether prefix begins the non-empty text, comparing code units folded with Fold.
inline bool IsFoldedPrefix(const UTF16String& prefix, const UTF16String& text) {
  if (text.empty() || prefix.size() > text.size()) return false;
  // Most names a run meets begin with their selection path exactly, letter case and all.
  if (std::memcmp(prefix.data(), text.data(), prefix.size() * sizeof(char16_t)) == 0) {
    return true;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Fold(prefix[i]) != Fold(text[i])) return false;
  }
  return true;
}

// Tells whether path begins with the root's name, as its code units stand (no folding): such a
// path is taken from the root, any other one from below the root.
VORNUNITTESTING_API bool BeginsWithRoot(const UTF16String& path);

// Returns path as a request selects with it, its selection path: the root's name and the
// separator put in front unless the path begins with the root's name. "Parser" gives
// root.Parser, "" gives root., and "rootkit" stays as it is.
VORNUNITTESTING_API UTF16String Normalise(const UTF16String& path);

// Tells whether the selection path (as Normalise returns it) selects the case qualifiedName: it is
// a prefix of the name by IsFoldedPrefix. With wholeSegments it must also end where a name segment
// ends: at the end of the name, before a separator of the name, or with a separator of its own,
// so that root.A.B selects root.A.B and root.A.B.C but not root.A.BC.
VORNUNITTESTING_API bool Selects(const UTF16String& selection, const UTF16String& qualifiedName,
                                 bool wholeSegments);

// Tells whether the wildcard pattern, as Normalise returns it, matches the case qualifiedName:
// "*" stands for any run of code units, separators included, "?" for any one unit, and the other
// units compare folded with Fold. The pattern matches the whole name, or the name of a suite above
// the case (the name up to one of its separators): root.Parser.* and root.Parser both match
// root.Parser.Overflow, root.Par does not.
VORNUNITTESTING_API bool Matches(const UTF16String& pattern, const UTF16String& qualifiedName);

// Returns where the display form of a suite path (each suite's name followed by the separator,
// such as root.Parser.) starts: after its first segment, the root's name, and every separator
// right after that one; the path's length when nothing follows. root.Parser. shows as Parser.,
// root..A. as A., and root. as nothing.
VORNUNITTESTING_API std::size_t DisplayStart(const UTF16String& suitePath);

// Returns the length of the suite path at the start of the qualified name of a case whose own name
// is nameLength code units long, without the separator before the name: 11 for
// root.Parser.Overflow (root.Parser); 0 for a bare name.
VORNUNITTESTING_API std::size_t SuitePathLength(const UTF16String& qualifiedName,
                                                std::size_t nameLength);
// The same for a qualified name qualifiedLength code units long.
constexpr std::size_t SuitePathLength(std::size_t qualifiedLength, std::size_t nameLength) {
  return qualifiedLength > nameLength ? qualifiedLength - nameLength - 1 : 0;
}

// Returns the name a listing shows for a case: its qualified name from the display start of its
// suite path, such as Parser.Overflow for root.Parser.Overflow, and Smoke for root.Smoke.
VORNUNITTESTING_API UTF16String DisplayName(const UTF16String& qualifiedName,
                                            const UTF16String& name);

}  // namespace TestNames
}  // namespace Vorn
