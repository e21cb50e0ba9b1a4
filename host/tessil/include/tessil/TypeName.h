// Readable names of C++ types, for reports about exceptions.
#pragma once

#include <string>
#include <typeinfo>

#include "tessil/Export.h"

namespace tessil {
namespace utility {

// Returns the type's name as it is written in source, such as "std::runtime_error", where the
// compiler's type information allows; otherwise the name the compiler gives.
TESSIL_API std::string TypeName(const std::type_info& type);

// Returns the name of the type of the exception being handled, for use inside a handler that
// caught it without naming its type; empty when no exception is handled or the type is unknown.
TESSIL_API std::string CurrentExceptionTypeName();

}  // namespace utility
}  // namespace tessil
