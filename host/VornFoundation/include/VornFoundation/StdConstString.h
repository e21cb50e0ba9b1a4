// An immutable narrow text.
#pragma once

#include "VornFoundation/Export.h"

namespace Vorn {

// An immutable zero-terminated narrow text. Built from a const char* it keeps its own copy (a short
// one inside the object); made by Adoptor::Adopt it refers to a text that outlives it, without
// copying.
class VORNFOUNDATION_API StdConstString {
 public:
  // Makes StdConstStrings over texts that outlive them.
  class VORNFOUNDATION_API Adoptor {
   public:
    // Returns a StdConstString over text, which must outlive it and every copy of it.
    static StdConstString Adopt(const char* text);
  };

  // Copies the zero-terminated text (null counts as empty).
  StdConstString(const char* text);  // NOLINT(google-explicit-constructor): a text converts freely
  StdConstString(const StdConstString& other);
  StdConstString& operator=(const StdConstString& other);
  ~StdConstString();

  // Returns the zero-terminated text.
  const char* c_str() const { return text_; }

 private:
  struct AdoptTag {};
  StdConstString(const char* text, AdoptTag) noexcept : text_(text), owned_(false) {}

  // Points text_ at a copy of text, in shortText_ when it fits.
  void CopyFrom(const char* text);
  void Release() noexcept;

  static constexpr unsigned kShortCapacity = 16;

  const char* text_;
  bool owned_;  // text_ points to a copy on the heap
  char shortText_[kShortCapacity];
};

}  // namespace Vorn
