// Splits a text at delimiter characters.
#pragma once

#include <cstddef>

#include <tessil/UTF16String.h>

namespace Vorn {

// A short-lived tokenizer over a text it does not own (the text must outlive it). Each call of
// NextToken returns the text up to the next delimiter character.
class PathTokenizer {
 public:
  PathTokenizer(const UTF16String& source, const UTF16String& delimiters, bool skipRepeated);

  // Returns the next token and advances; returns the empty text once the source is exhausted.
  UTF16String NextToken();

  // Replaces the delimiter set for the following calls.
  void SetDelimiters(const UTF16String& delimiters);

  // Returns where the next token starts, or npos once exhausted.
  std::size_t Position() const { return position_; }

 private:
  const UTF16String* source_;
  UTF16String delimiters_;
  std::size_t position_ = 0;
  bool skipRepeated_;
};

}  // namespace Vorn
