// The foundation's exception type.
#include "VornFoundation/Exception.h"

namespace Vorn {

// Copies the text into a std::string, null becoming empty; What() points into that copy, valid
// until the exception is assigned or destroyed.
Exception::Exception(const char* description)
    : description_(description != nullptr ? description : "") {}

Exception::Exception(const Exception& other) = default;
Exception& Exception::operator=(const Exception& other) = default;
Exception::~Exception() = default;

const char* Exception::What() const { return description_.c_str(); }

}  // namespace Vorn
