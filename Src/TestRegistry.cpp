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

// Set when the table is destroyed, as the library is unloaded: a module unloaded after that has
// no table left to leave. Constant-initialised and never destroyed itself.
bool tableGone = false;

struct Registrations {
  Registrations() = default;
  Registrations(const Registrations&) = delete;
  Registrations& operator=(const Registrations&) = delete;
  ~Registrations() { tableGone = true; }
  std::map<UTF16String, RegisteredTest> entries;
};

std::map<UTF16String, RegisteredTest>& Table() {
  static Registrations table;
  return table.entries;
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

void UnregisterTest(const UTF16String& name, TestFactory factory) {
  if (tableGone) return;
  std::map<UTF16String, RegisteredTest>& table = Table();
  const auto entry = table.find(name);
  if (entry != table.end() && entry->second.factory == factory) table.erase(entry);
}

void InstallRegisteredTests() {
  // Appending to the root suite while a request walks it would grow the children under the walk.
  RefuseDuringRequest();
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
