// Starting and stopping the framework: the console commands and the driver.
#include "Vorn/UnitTesting.h"

#include <tessil/Console.h>

#include "Constants.h"
#include "TestCommands.h"
#include "TestRequest.h"
#include "Vorn/TestDriver.h"

namespace Vorn {
namespace UnitTesting {

// Registers a factory for each command under the name that Terminate uses to remove it, so a
// command added here needs its counterpart there.
void Initialize() {
  using tessil::console::CommandRegistry;
  CommandRegistry::RegisterCommand(Constants::kRunCommandName, Constants::kRunCommandUsage,
                                   &Commands::Test::Run::Create);
  CommandRegistry::RegisterCommand(Constants::kListCommandName, Constants::kListCommandUsage,
                                   &Commands::Test::List::Create);
}

void Terminate() {
  // Comes before any teardown, so that a refusal that throws leaves the commands and the driver in
  // place.
  RefuseDuringRequest();
  using tessil::console::CommandRegistry;
  CommandRegistry::UnregisterCommand(Constants::kRunCommandName);
  CommandRegistry::UnregisterCommand(Constants::kListCommandName);
  // Goes last, when neither command can be looked up any more.
  TestDriver::Terminate();
}

}  // namespace UnitTesting
}  // namespace Vorn
