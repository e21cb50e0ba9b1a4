// The foundation's immutable narrow text.
#include <cstring>

#include "VornFoundation/StdConstString.h"

namespace Vorn {
namespace {
const char* Copy(const char* text) {
  const char* source = text != nullptr ? text : "";
  const std::size_t size = std::strlen(source) + 1;
  char* copy = new char[size];
  std::memcpy(copy, source, size);
  return copy;
}
}  // namespace

StdConstString StdConstString::Adoptor::Adopt(const char* text) {
  return StdConstString(text != nullptr ? text : "", AdoptTag{});
}

StdConstString::StdConstString(const char* text) : text_(Copy(text)), owned_(true) {}

StdConstString::StdConstString(const StdConstString& other)
    : text_(other.owned_ ? Copy(other.text_) : other.text_), owned_(other.owned_) {}

StdConstString& StdConstString::operator=(const StdConstString& other) {
  if (this != &other) {
    const char* text = other.owned_ ? Copy(other.text_) : other.text_;
    if (owned_) delete[] text_;
    text_ = text;
    owned_ = other.owned_;
  }
  return *this;
}

StdConstString::~StdConstString() {
  if (owned_) delete[] text_;
}

}  // namespace Vorn
