// Test cases that count their creation and deletion, and a listing helper for the registry tests.
#pragma once

#include <string>

#include <Vorn/VornUnitTesting.h>
#include <tessil/UTF16Stream.h>

#include "OutputText.h"

namespace vorn_test {

// What a factory did: how often it was called and how many of its cases were deleted. A probe
// lives for the whole process, since the registry keeps its factory for good.
struct Probe {
  const char16_t* nodeName;
  int calls = 0;
  int deleted = 0;
  // Makes the factory answer null instead of a new case.
  bool returnNull = false;

  int Alive() const { return calls - deleted; }
};

// A test case named after its probe that reports its deletion to it.
class ProbeCase : public Vorn::TestCaseBase {
 public:
  explicit ProbeCase(Probe& probe)
      : Vorn::TestCaseBase(UTF16String(probe.nodeName)), probe_(&probe) {}
  ~ProbeCase() override { ++probe_->deleted; }
  void Execute(Vorn::TestContext&) override {}

 private:
  Probe* probe_;
};

// The factory of probe P: a plain function, as the registry wants it.
template <Probe& P>
Vorn::Test* MakeProbe() {
  ++P.calls;
  if (P.returnNull) return nullptr;
  return new ProbeCase(P);
}

// Returns the whole output of a listing request for path, made on the current driver.
inline std::string Listing(const std::string& path) {
  tessil::oUTF16StringStream out;
  Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
  driver->Context().SetTraceOut(out);
  driver->List(Utf16(path));
  return Utf8(out.str());
}

}  // namespace vorn_test
