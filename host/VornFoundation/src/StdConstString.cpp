// The foundation's immutable narrow text.
#include <cstring>

#include "VornFoundation/StdConstString.h"

namespace Vorn {

// Keeps a text in one of three states, told apart by owned_ and text_: a heap copy, a copy in
// shortText_, or an adopted text, which copies share and Release() leaves alone.
StdConstString StdConstString::Adoptor::Adopt(const char* text) {
  return StdConstString(text != nullptr ? text : "", AdoptTag{});
}

void StdConstString::CopyFrom(const char* text) {
  const char* source = text != nullptr ? text : "";
  // Counts the terminator: 15 characters need 16 bytes and stay in shortText_, 16 characters need
  // 17 and go to the heap.
  const std::size_t size = std::strlen(source) + 1;
  if (size <= kShortCapacity) {
    std::memcpy(shortText_, source, size);
    text_ = shortText_;
    owned_ = false;
    return;
  }
  char* copy = new char[size];
  std::memcpy(copy, source, size);
  text_ = copy;
  owned_ = true;
}

void StdConstString::Release() noexcept {
  if (owned_) delete[] text_;
  owned_ = false;
}

StdConstString::StdConstString(const char* text) : text_(nullptr), owned_(false) { CopyFrom(text); }

StdConstString::StdConstString(const StdConstString& other) : text_(other.text_), owned_(false) {
  // An adopted text is shared; a copied one is copied again.
  if (other.owned_ || other.text_ == other.shortText_) CopyFrom(other.text_);
}

StdConstString& StdConstString::operator=(const StdConstString& other) {
  if (this != &other) {
    if (other.owned_ || other.text_ == other.shortText_) {
      // Copying before Release() leaves this object unchanged if the allocation throws.
      StdConstString copy(other);
      Release();
      if (copy.owned_) {
        text_ = copy.text_;
        owned_ = true;
        // The heap block now belongs to this object, so the temporary's destructor must not free
        // it.
        copy.owned_ = false;
      } else {
        std::memcpy(shortText_, copy.shortText_, kShortCapacity);
        // Points at this object's own buffer, as the temporary's is about to end.
        text_ = shortText_;
      }
    } else {
      Release();
      text_ = other.text_;
    }
  }
  return *this;
}

StdConstString::~StdConstString() { Release(); }

}  // namespace Vorn
