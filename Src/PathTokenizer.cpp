// Splitting a text at delimiter characters.
#include "PathTokenizer.h"

namespace Vorn {

// The delimiters are copied but source is kept by address, so a temporary must not be passed as
// source.
PathTokenizer::PathTokenizer(const UTF16String& source, const UTF16String& delimiters,
                             bool skipRepeated)
    : source_(&source), delimiters_(delimiters), skipRepeated_(skipRepeated) {}

void PathTokenizer::SetDelimiters(const UTF16String& delimiters) { delimiters_ = delimiters; }

UTF16String PathTokenizer::NextToken() {
  UTF16String token;
  if (position_ == UTF16String::npos) return token;
  const UTF16String& source = *source_;
  std::size_t index =
      delimiters_.empty() ? UTF16String::npos : source.find_first_of(delimiters_, position_);
  if (index == UTF16String::npos) index = source.size();
  if (position_ < index) token = source.substr(position_, index - position_);
  // Steps past the delimiter, or beyond the end when none was found; the last check turns either
  // into npos. So "a/" gives "a" and is exhausted, without an empty last token, while "a//b" gives
  // "a", "", "b" unless skipRepeated_ is set.
  position_ = index + 1;
  if (skipRepeated_ && position_ < source.size()) {
    // Skips units that equal the whole delimiter text: a run of a one-character delimiter.
    for (std::size_t remaining = source.size() - position_; remaining != 0; --remaining) {
      if (delimiters_.size() != 1 || source[position_] != delimiters_[0]) break;
      ++position_;
    }
  }
  if (position_ >= source.size()) position_ = UTF16String::npos;
  return token;
}

}  // namespace Vorn
