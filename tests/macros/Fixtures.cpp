// Fixtures: a new object for every execution, torn down also when the body fails or throws.
//
// The tree it adds:
//   Fixtures    Passes, Fails, Throws
#include <Vorn/VornUnitTesting.h>

#include <stdexcept>

namespace {

// Writes its set-up and tear-down to the running request's stream.
class Journal {
 protected:
  Journal() { Out() << u"set-up" << std::endl; }
  ~Journal() { Out() << u"tear-down, after " << entries << u" entry" << std::endl; }

  static tessil::UTF16OutputStream& Out() {
    return Vorn::TestDriver::Instance()->Context().TraceOut();
  }

  void Write(const char16_t* line) {
    ++entries;
    Out() << line << std::endl;
  }

  int entries = 0;
};

// Passes on every execution only if each one starts from a new fixture.
VORN_TEST_F(Journal, "Fixtures", Passes) {
  Write(u"body");
  VORN_CHECK_EQ(entries, 1);
}

VORN_TEST_F(Journal, "Fixtures", Fails) {
  Write(u"body");
  VORN_CHECK_EQ(entries, 2);
}

VORN_TEST_F(Journal, "Fixtures", Throws) {
  Write(u"body");
  throw std::logic_error("thrown by the body");
}

}  // namespace
