// The selection path a request's path stands for.
#pragma once

#include <tessil/UTF16String.h>

namespace Vorn {

// Returns path with "root." put in front unless it begins with "root": the form in which a
// request's path enters the context's selection.
UTF16String SelectionPath(const UTF16String& path);

}  // namespace Vorn
