// A test module whose factory throws during installation; VORN_INSTALL_THROWS picks what:
//   1 a standard exception, 2 a Vorn::Exception, 3 a Vorn::TestError, 4 an int.
#include <stdexcept>

#include <Vorn/VornUnitTesting.h>
#include <VornFoundation/Exception.h>

namespace {

Vorn::Test* MakeThrowing() {
#if VORN_INSTALL_THROWS == 1
  throw std::runtime_error("the standard factory failed");
#elif VORN_INSTALL_THROWS == 2
  throw Vorn::Exception("the foundation factory failed");
#elif VORN_INSTALL_THROWS == 3
  throw Vorn::TestError();
#else
  throw 42;
#endif
}

const Vorn::TestRegistration registerThrowing("Throwing", &MakeThrowing);

}  // namespace
