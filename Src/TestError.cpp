// The fixed description of TestError.
#include <tessil/UTF16String.h>

#include "Vorn/TestFailure.h"

namespace Vorn {
namespace {
constexpr char kDescription[] = "class TestError!";
}  // namespace

const char16_t* TestError::Description() {
  static const UTF16String description = tessil::utility::AsciiToUTF16(kDescription);
  return description.c_str();
}

}  // namespace Vorn
