// Type names turned back into source form: demangled on compilers with the Itanium C++ ABI.
#include "tessil/TypeName.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(__GNUC__) || defined(__clang__)
#include <cxxabi.h>
#define TESSIL_ITANIUM_ABI 1
#endif

namespace tessil {
namespace utility {

std::string TypeName(const std::type_info& type) {
  const char* name = type.name();
#if defined(TESSIL_ITANIUM_ABI)
  int status = 0;
  // Freed also when making the text throws.
  const std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return demangled != nullptr && status == 0 ? demangled.get() : name;
#else
  // The names are readable already, with the kind of type in front: "class std::runtime_error".
  for (const char* prefix : {"class ", "struct ", "union ", "enum "}) {
    const std::size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) == 0) return name + length;
  }
  return name;
#endif
}

}  // namespace utility
}  // namespace tessil
