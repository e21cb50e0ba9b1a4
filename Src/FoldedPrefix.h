// The comparison behind selection: a prefix over code units with only A to Z folded.
#pragma once

#include <cstddef>
#include <string>

#include <tessil/UTF16String.h>

namespace Vorn {

inline char16_t FoldAsciiUpper(char16_t unit) {
  return (unit >= 0x0041 && unit <= 0x005A) ? static_cast<char16_t>(unit + 0x20) : unit;
}

// Tells whether prefix begins the non-empty text, comparing code units with A to Z folded.
inline bool IsFoldedPrefix(const UTF16String& prefix, const UTF16String& text) {
  if (text.empty() || prefix.size() > text.size()) return false;
  // Most names a run meets begin with their selection path exactly, letter case and all.
  if (std::char_traits<char16_t>::compare(prefix.data(), text.data(), prefix.size()) == 0) {
    return true;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (FoldAsciiUpper(prefix[i]) != FoldAsciiUpper(text[i])) return false;
  }
  return true;
}

}  // namespace Vorn
