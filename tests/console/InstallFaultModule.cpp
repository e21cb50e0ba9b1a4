// A test module whose factory throws during installation; VORN_INSTALL_THROWS picks what:
//   1 a standard exception, 2 a Vorn::Exception, 3 a Vorn::TestError, 4 an int, 5 a
//   Vorn::Exception whose What() throws.
#include <stdexcept>

#include <Vorn/VornUnitTesting.h>
#include <VornFoundation/Exception.h>

namespace {

class HostileException : public Vorn::Exception {
 public:
  HostileException() : Vorn::Exception("never read") {}
  const char* What() const override { throw std::runtime_error("no text for you"); }
};

Vorn::Test* MakeThrowing() {
#if VORN_INSTALL_THROWS == 1
  throw std::runtime_error("the standard factory failed");
#elif VORN_INSTALL_THROWS == 2
  throw Vorn::Exception("the foundation factory failed");
#elif VORN_INSTALL_THROWS == 3
  throw Vorn::TestError();
#elif VORN_INSTALL_THROWS == 4
  throw 42;
#else
  throw HostileException();
#endif
}

const Vorn::TestRegistration registerThrowing("Throwing", &MakeThrowing);

}  // namespace
