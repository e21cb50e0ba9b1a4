// The process-wide table of test factories.
#include "Vorn/TestRegistry.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "InternalAccess.h"
#include "TestQualifier.h"
#include "TestRequest.h"
#include "Vorn/TestDriver.h"

namespace Vorn {
namespace TestRegistry {
namespace {

struct RegisteredTest {
  UTF16String name;
  TestFactory factory;
  Test* instance = nullptr;
  // The serial of the driver whose root suite owns instance; 0 while no driver owns it.
  std::uint64_t installedInto = 0;
};

std::map<UTF16String, RegisteredTest>& Table() {
  static std::map<UTF16String, RegisteredTest> table;
  return table;
}

// Collects the qualified names met more than once.
class DuplicateWalk : public TestQualifier {
 public:
  bool Visit(TestCaseBase& testCase) override {
    UTF16String name = QualifiedName(testCase);
    if (!seen_.insert(name).second && reported_.insert(name).second) {
      duplicates_.push_back(std::move(name));
    }
    return true;
  }

  std::vector<UTF16String>& Duplicates() { return duplicates_; }

 private:
  std::set<UTF16String> seen_;
  std::set<UTF16String> reported_;
  std::vector<UTF16String> duplicates_;
};

}  // namespace

void RegisterTest(const UTF16String& name, TestFactory factory) {
  if (factory == nullptr) return;
  Table().emplace(name, RegisteredTest{name, factory, nullptr, 0});
}

void InstallRegisteredTests() {
  TestDriver* driver = TestDriver::Instance();
  const std::uint64_t serial = CurrentDriverSerial();
  for (auto& [name, entry] : Table()) {
    if (entry.installedInto == serial) continue;
    // An instance handed to an earlier driver was deleted with that driver's root suite.
    if (entry.installedInto != 0) {
      entry.instance = nullptr;
      entry.installedInto = 0;
    }
    if (entry.instance == nullptr) entry.instance = entry.factory();
    if (entry.instance == nullptr) continue;
    detail::InternalAccess::AddTest(*driver, entry.instance);
    entry.installedInto = serial;
  }
}

std::vector<UTF16String> DuplicateNames() {
  DuplicateWalk walk;
  detail::InternalAccess::Root(*TestDriver::Instance()).Accept(walk);
  return std::move(walk.Duplicates());
}

}  // namespace TestRegistry
}  // namespace Vorn
