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

// Returns the type of the exception being handled, for use inside a handler that caught it
// without naming its type; null when no exception is handled or the runtime cannot tell. Inline,
// so that it reads the exception state of the module that handles the exception: where each
// module links its own C++ runtime (MinGW-w64's static runtime), tessil's would know of none.
inline const std::type_info* CurrentExceptionType() {
#if defined(__GNUC__) || defined(__clang__)
  return abi::__cxa_current_exception_type();
#else
  return nullptr;
#endif
}

// Returns the name of the type of the exception being handled, as CurrentExceptionType finds it;
// empty when there is none.
inline std::string CurrentExceptionTypeName() {
  const std::type_info* type = CurrentExceptionType();
  return type != nullptr ? TypeName(*type) : std::string();
}

}  // namespace utility
}  // namespace tessil
