// The process-wide table of test factories.
#include "Vorn/TestRegistry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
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

// The FNV-1a hash of the code units of text, continued from hash: the hash of a text continued
// over a second one is the hash of the two joined, so a suite path hashed once serves each case.
std::uint64_t HashOf(const UTF16String& text, std::uint64_t hash) {
  constexpr std::uint64_t kPrime = 0x100000001b3;
  for (const char16_t unit : text) hash = (hash ^ static_cast<std::uint64_t>(unit)) * kPrime;
  return hash;
}

struct FreeDeleter {
  void operator()(void* block) const noexcept { std::free(block); }
};

constexpr std::uint64_t kHashBasis = 0xcbf29ce484222325;

// Hashes the qualified name of every case, without forming it: the hash of the suite path, kept
// as the walk enters and leaves suites, continued over the case's own name. Equal names have
// equal hashes, so only the cases whose hash is met more than once can share a name.
class NameHashWalk : public TestQualifier {
 public:
  bool VisitEnter(TestSuite& suite) override {
    TestQualifier::VisitEnter(suite);
    pathHash_ = HashOf(Path(), kHashBasis);
    return true;
  }
  bool VisitLeave(TestSuite& suite) override {
    TestQualifier::VisitLeave(suite);
    pathHash_ = HashOf(Path(), kHashBasis);
    return true;
  }
  bool Visit(TestCaseBase& testCase) override {
    hashes_.push_back(HashOf(testCase.Name(), pathHash_));
    return true;
  }

  // Returns the hashes met more than once, sorted. An open-addressing table of the hashes finds
  // them in one pass: sorting all of them would cost more than the walk.
  std::vector<std::uint64_t> Repeated() const {
    std::size_t size = 16;
    while (size < 2 * hashes_.size()) size *= 2;
    // 0 marks a free slot, so a hash of 0 is kept as 1: two names may then seem to meet, and
    // the names themselves decide. The table comes zeroed from calloc, which for a large one maps
    // fresh pages instead of clearing them.
    const std::unique_ptr<std::uint64_t[], FreeDeleter> table(
        static_cast<std::uint64_t*>(std::calloc(size, sizeof(std::uint64_t))));
    if (table == nullptr) throw std::bad_alloc();
    std::vector<std::uint64_t> repeated;
    for (std::uint64_t hash : hashes_) {
      if (hash == 0) hash = 1;
      std::size_t slot = static_cast<std::size_t>(hash) & (size - 1);
      while (table[slot] != 0 && table[slot] != hash) slot = (slot + 1) & (size - 1);
      if (table[slot] == hash) {
        repeated.push_back(std::uint64_t{hash});
      } else {
        table[slot] = hash;
      }
    }
    std::sort(repeated.begin(), repeated.end());
    repeated.erase(std::unique(repeated.begin(), repeated.end()), repeated.end());
    return repeated;
  }

 protected:
  std::uint64_t pathHash_ = kHashBasis;

 private:
  std::vector<std::uint64_t> hashes_;
};

// Collects the qualified names met more than once among the cases whose hash is one of the
// repeated hashes, in the order the walk first meets each name a second time.
class DuplicateWalk : public NameHashWalk {
 public:
  explicit DuplicateWalk(std::vector<std::uint64_t> repeated) : repeated_(std::move(repeated)) {}

  bool Visit(TestCaseBase& testCase) override {
    std::uint64_t hash = HashOf(testCase.Name(), pathHash_);
    if (hash == 0) hash = 1;
    if (!std::binary_search(repeated_.begin(), repeated_.end(), hash)) {
      return true;
    }
    UTF16String name = QualifiedName(testCase);
    if (!seen_.insert(name).second && reported_.insert(name).second) {
      duplicates_.push_back(std::move(name));
    }
    return true;
  }

  std::vector<UTF16String>& Duplicates() { return duplicates_; }

 private:
  std::vector<std::uint64_t> repeated_;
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
  TestSuite& root = detail::InternalAccess::Root(*TestDriver::Instance());
  NameHashWalk hashes;
  root.Accept(hashes);
  std::vector<std::uint64_t> repeated = hashes.Repeated();
  if (repeated.empty()) return {};
  DuplicateWalk walk(std::move(repeated));
  root.Accept(walk);
  return std::move(walk.Duplicates());
}

}  // namespace TestRegistry
}  // namespace Vorn
