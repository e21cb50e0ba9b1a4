// The abstract node of the test tree.
#include <tessil/UTF16String.h>

#include "Vorn/Test.h"

namespace Vorn {

namespace {

// Sets name to the ASCII text, one code unit per byte, in its own storage: widened a piece at a
// time into a buffer and appended, with no pass to measure the text first.
void AssignAscii(const char* text, UTF16String& name) {
  if (text == nullptr) return;
  constexpr std::size_t kPiece = 32;
  char16_t units[kPiece];
  for (;;) {
    std::size_t count = 0;
    while (count < kPiece && text[count] != '\0') {
      units[count] = static_cast<char16_t>(static_cast<unsigned char>(text[count]));
      ++count;
    }
    name.append(units, count);
    if (count < kPiece) return;
    text += count;
  }
}

}  // namespace

Test::Test(const char* name) { AssignAscii(name, name_); }

Test::Test(const StdConstString& name) { AssignAscii(name.c_str(), name_); }

Test::Test(const UTF16String& name) : name_(name) {}

Test::~Test() = default;

}  // namespace Vorn
