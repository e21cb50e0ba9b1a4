// The foundation's polymorphic exception type.
#pragma once

#include <string>

#include "VornFoundation/Export.h"

namespace Vorn {

// Base of the foundation's exceptions: carries a narrow description, answered by What().
class VORNFOUNDATION_API Exception {
 public:
  explicit Exception(const char* description);
  Exception(const Exception& other);
  Exception& operator=(const Exception& other);
  virtual ~Exception();

  // Returns the zero-terminated description.
  virtual const char* What() const;

 private:
  std::string description_;
};

}  // namespace Vorn
