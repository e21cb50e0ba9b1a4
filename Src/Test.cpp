// The abstract node of the test tree.
#include <cstddef>
#include <cstring>
#include <iterator>

#include <tessil/UTF16String.h>

#include "Vorn/Test.h"

namespace Vorn {

namespace {

// Reads ASCII text as UTF-16 code units, one per byte, so that a string built from a pair of
// these is widened straight into its own storage, with no buffer and no appends in between.
class WideningIterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = char16_t;
  using difference_type = std::ptrdiff_t;
  using pointer = const char16_t*;
  using reference = char16_t;

  explicit WideningIterator(const char* at) : at_(at) {}

  char16_t operator*() const { return static_cast<char16_t>(static_cast<unsigned char>(*at_)); }
  WideningIterator& operator++() {
    ++at_;
    return *this;
  }
  difference_type operator-(const WideningIterator& other) const { return at_ - other.at_; }
  bool operator==(const WideningIterator& other) const { return at_ == other.at_; }
  bool operator!=(const WideningIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
};

// Returns the ASCII text up to its first zero byte, one code unit per byte; empty for null. A
// short text, which the string keeps in place, is widened as it is read; a longer one is measured
// first and widened straight into the string's storage.
UTF16String AsciiName(const char* text) {
  if (text == nullptr) return UTF16String();
  constexpr std::size_t kShort = 8;
  char16_t units[kShort];
  std::size_t count = 0;
  for (; count < kShort && text[count] != '\0'; ++count) {
    units[count] = static_cast<char16_t>(static_cast<unsigned char>(text[count]));
  }
  if (count < kShort) return UTF16String(units, count);
  const char* const end = text + kShort + std::strlen(text + kShort);
  return UTF16String(WideningIterator(text), WideningIterator(end));
}

}  // namespace

Test::Test(const char* name) : name_(AsciiName(name)) {}

Test::Test(const StdConstString& name) : name_(AsciiName(name.c_str())) {}

Test::Test(const UTF16String& name) : name_(name) {}

Test::~Test() = default;

}  // namespace Vorn
