// Registration of top-level tests and their installation into the driver.
#pragma once

#include <vector>

#include <tessil/UTF16String.h>

#include "Vorn/Export.h"
#include "Vorn/Test.h"

namespace Vorn {

// Makes a new top-level test; the caller owns the result.
using TestFactory = Test* (*)();

// The process-wide table of test factories, keyed by registration name and ordered by code unit.
// Used by one thread at a time.
namespace TestRegistry {

// Registers factory under name. The first registration of a name counts; later ones are ignored,
// as is a null factory. The factory is not called here.
VORNUNITTESTING_API void RegisterTest(const UTF16String& name, TestFactory factory);

// Takes the registration of name out of the table when factory is the factory it holds: the
// module the factory lives in is going away. Nothing is installed or removed from the tree; the
// tests already installed from that module are the host's, which terminates the framework
// (UnitTesting::Terminate) before it unloads a module. Called by TestRegistration's destructor.
VORNUNITTESTING_API void UnregisterTest(const UTF16String& name, TestFactory factory);

// Creates the driver if needed, then appends every registered test to the root suite in
// ascending order of registration name, calling each factory once. Throws std::logic_error,
// installing nothing, while a listing or run request is in progress (from a test body, say).
//
// Repeated installation is safe. An installation hands each test to the current driver at most
// once: an entry already installed into this driver is skipped. Every driver carries a serial
// number of its own, so a driver built after TestDriver::Terminate is told apart from the old one
// even when it reuses its address; for it the factory is called again, since the old root suite
// deleted the earlier instance. A factory that returns null installs nothing, and is called again
// by the next installation.
VORNUNITTESTING_API void InstallRegisteredTests();

// Returns the qualified names that more than one installed test case has (disabled ones
// included), each once, in the order the walk first meets it a second time. Creates the driver
// if needed.
VORNUNITTESTING_API std::vector<UTF16String> DuplicateNames();

}  // namespace TestRegistry

// Registers a factory when constructed, and takes the registration back when destroyed; a
// static object of this type in a test module registers the module's test as the module is
// loaded, and unregisters it as the module is unloaded, so that no later installation calls into
// the unloaded code. name must outlive the object (a string literal does).
class TestRegistration {
 public:
  TestRegistration(const char* name, TestFactory factory) : name_(name), factory_(factory) {
    TestRegistry::RegisterTest(tessil::utility::AsciiToUTF16(name), factory);
  }
  TestRegistration(const TestRegistration&) = delete;
  TestRegistration& operator=(const TestRegistration&) = delete;
  ~TestRegistration() {
    try {
      TestRegistry::UnregisterTest(tessil::utility::AsciiToUTF16(name_), factory_);
    } catch (...) {
      // Out of memory while a module is unloaded: the entry stays, as it did before.
    }
  }

 private:
  const char* name_;
  TestFactory factory_;
};

}  // namespace Vorn
