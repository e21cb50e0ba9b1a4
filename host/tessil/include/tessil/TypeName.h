// Readable names of C++ types, for reports about exceptions.
#pragma once

#include <string>
#include <typeinfo>

#include "tessil/Export.h"

#if defined(__GNUC__) || defined(__clang__)
#include <cxxabi.h>
#endif

namespace tessil {
namespace utility {

// Returns the type's name as it is written in source, such as "std::runtime_error", where the
// compiler's type information allows; otherwise the name the compiler gives.
TESSIL_API std::string TypeName(const std::type_info& type);

// Returns the name of the type of the exception being handled, for use inside a handler that
// caught it without naming its type; empty when no exception is handled or the type is unknown.
// Inline, so that it reads the exception state of the module that handles the exception: where
// each module links its own C++ runtime (MinGW-w64's static runtime), tessil's would be empty.
inline std::string CurrentExceptionTypeName() {
#if defined(__GNUC__) || defined(__clang__)
  if (const std::type_info* type = abi::__cxa_current_exception_type()) return TypeName(*type);
#endif
  return std::string();
}

}  // namespace utility
}  // namespace tessil
