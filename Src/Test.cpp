// The abstract node of the test tree.
#include <cstring>

#include <tessil/UTF16String.h>

#include "Vorn/Test.h"

namespace Vorn {

namespace {

// Sets name to the ASCII text, one code unit per byte, in its own storage.
void AssignAscii(const char* text, UTF16String& name) {
  if (text == nullptr) return;
  const std::size_t length = std::strlen(text);
  name.resize(length);
  for (std::size_t i = 0; i < length; ++i) {
    name[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
  }
}

}  // namespace

Test::Test(const char* name) { AssignAscii(name, name_); }

Test::Test(const StdConstString& name) { AssignAscii(name.c_str(), name_); }

Test::Test(const UTF16String& name) : name_(name) {}

Test::~Test() = default;

}  // namespace Vorn
