// The abstract node of the test tree.
#include <tessil/UTF16String.h>

#include "Vorn/Test.h"

namespace Vorn {

Test::Test(const StdConstString& name) : name_(tessil::utility::AsciiToUTF16(name.c_str())) {}

Test::Test(const UTF16String& name) : name_(name) {}

Test::~Test() = default;

}  // namespace Vorn
