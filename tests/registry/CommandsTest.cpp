// Starting and stopping the framework, and the two console commands invoked through the console.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <tessil/Config.h>

#include "InternalAccess.h"
#include "RegistryProbe.h"
#include "TestCommands.h"
#include "TestRequest.h"
#include "Vorn/TestDriver.h"
#include "Vorn/UnitTesting.h"

namespace {

using tessil::console::CommandRegistry;
using vorn_test::Listing;
using vorn_test::MaskTicks;
using vorn_test::Probe;
using vorn_test::ProbeCase;
using vorn_test::Utf16;
using vorn_test::Utf8;

// Both usage texts are compared in full, so a change of wording in the framework has to be
// repeated here.
const char kRunUsage[] =
    "test.run <test path> - runs the test and all sub tests at the specified path.";
const char kListUsage[] =
    "test.list <test path> - lists all registered tests starting at the specified path.";

// Returns the console's commands, in registration order, as (name, usage) pairs.
std::vector<std::pair<std::string, std::string>> ConsoleCommands() {
  // Converted to UTF-8 pairs so that one comparison checks names, usages, count and order
  // together.
  std::vector<std::pair<std::string, std::string>> result;
  for (const auto& entry : CommandRegistry::Commands()) {
    result.emplace_back(Utf8(entry.name), Utf8(entry.usage));
  }
  return result;
}

// Invokes a console command the way a console does and returns what it wrote.
std::string Invoke(const char* name, const char* arguments) {
  tessil::oUTF16StringStream out;
  // A failed expectation does not stop the helper; the caller still gets whatever was written and
  // compares that as well.
  EXPECT_TRUE(CommandRegistry::Invoke(Utf16(name), Utf16(arguments), out)) << name;
  return Utf8(out.str());
}

// Every test starts with the framework stopped and without a driver, and stops it again.
class Lifecycle : public ::testing::Test {
 protected:
  // Stopping before as well as after means that Terminate also runs when nothing has been started,
  // which it has to tolerate.
  void SetUp() override { Vorn::UnitTesting::Terminate(); }
  void TearDown() override { Vorn::UnitTesting::Terminate(); }
};

TEST_F(Lifecycle, InitializeRegistersRunThenListAndNothingElse) {
  // The serial goes up by one with each new driver, so an equal value afterwards shows that none
  // was made.
  const std::uint64_t serial = Vorn::CurrentDriverSerial();
  Vorn::UnitTesting::Initialize();

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"test.run", kRunUsage},
      {"test.list", kListUsage},
  };
  EXPECT_EQ(ConsoleCommands(), expected);
  EXPECT_EQ(Vorn::CurrentDriverSerial(), serial) << "Initialize created a driver";

  // Each name is tied to its own command class, holding the name and usage it was made with.
  std::unique_ptr<tessil::console::Command> run = CommandRegistry::Create(Utf16("test.run"));
  std::unique_ptr<tessil::console::Command> list = CommandRegistry::Create(Utf16("test.list"));
  // These two must be fatal, because the lines below dereference the pointers. A null result from
  // Create gives a null cast and stops here too.
  ASSERT_NE(dynamic_cast<Vorn::Commands::Test::Run*>(run.get()), nullptr);
  ASSERT_NE(dynamic_cast<Vorn::Commands::Test::List*>(list.get()), nullptr);
  EXPECT_EQ(Utf8(run->Name()), "test.run");
  EXPECT_EQ(Utf8(run->Usage()), kRunUsage);
  EXPECT_EQ(Utf8(list->Name()), "test.list");
  EXPECT_EQ(Utf8(list->Usage()), kListUsage);
}

// Makes the same class as the framework's own entry, so only the usage text "taken" tells the two
// apart in the console.
tessil::console::Command* MakeForeignList(const UTF16String& name, const UTF16String& usage) {
  return Vorn::Commands::Test::List::Create(name, usage);
}

// A refused second registration shows the order: "test.run" is in the console already.
TEST_F(Lifecycle, InitializeRegistersRunBeforeList) {
  // Occupies the second name before Initialize gets to it. The test does not remove this entry
  // itself and relies on the Terminate in TearDown to clear the name.
  CommandRegistry::RegisterCommand(Utf16("test.list"), Utf16("taken"), &MakeForeignList);

  EXPECT_THROW(Vorn::UnitTesting::Initialize(), tessil::config::Error);

  // The entry "taken" comes first because it was registered first. The refusal neither replaces it
  // nor takes back "test.run", which was added just before.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"test.list", "taken"},
      {"test.run", kRunUsage},
  };
  EXPECT_EQ(ConsoleCommands(), expected);
}

// Records, as the tree is destroyed, whether the console still offered either command.
struct CommandsAtDestruction {
  // Separates "looked and found nothing" from "never ran": the two flags below are false from the
  // start and prove nothing unless this one is true.
  bool destroyed = false;
  bool runFound = false;
  bool listFound = false;
};
// Kept outside the case because the case is gone by the time the test reads it. It is never reset,
// so only one test may install a WitnessCase.
CommandsAtDestruction atDestruction;

class WitnessCase : public Vorn::TestCaseBase {
 public:
  WitnessCase() : Vorn::TestCaseBase("Witness") {}
  // Looks the commands up from inside the destruction of the driver's tree, the one moment that
  // shows which of the two Terminate removes first.
  ~WitnessCase() override {
    atDestruction.destroyed = true;
    atDestruction.runFound = CommandRegistry::Find(Utf16("test.run")) != nullptr;
    atDestruction.listFound = CommandRegistry::Find(Utf16("test.list")) != nullptr;
  }
  void Execute(Vorn::TestContext&) override {}
};

tessil::console::Command* MakeOther(const UTF16String& name, const UTF16String& usage) {
  return Vorn::Commands::Test::List::Create(name, usage);
}

TEST_F(Lifecycle, TerminateRemovesTheCommandsThenDestroysTheDriver) {
  // An unrelated command, there to show that Terminate removes its own two and leaves others in
  // place.
  CommandRegistry::RegisterCommand(Utf16("other"), Utf16("other usage"), &MakeOther);
  Vorn::UnitTesting::Initialize();
  Vorn::detail::InternalAccess::AddTest(*Vorn::TestDriver::Instance(), new WitnessCase);
  // Read after Instance has created the driver, so that the next driver must have exactly this
  // value plus one.
  const std::uint64_t serial = Vorn::CurrentDriverSerial();

  Vorn::UnitTesting::Terminate();

  EXPECT_TRUE(atDestruction.destroyed);
  EXPECT_FALSE(atDestruction.runFound);
  EXPECT_FALSE(atDestruction.listFound);
  const std::vector<std::pair<std::string, std::string>> expected = {{"other", "other usage"}};
  EXPECT_EQ(ConsoleCommands(), expected);
  // Terminate leaves this entry alone, so the test has to remove it; otherwise later tests that
  // compare the complete command list would fail.
  CommandRegistry::UnregisterCommand(Utf16("other"));

  // The next driver is a new one, with nothing in its root.
  Vorn::TestDriver::Instance();
  EXPECT_EQ(Vorn::CurrentDriverSerial(), serial + 1);
  EXPECT_EQ(Listing(""), "Installed tests:\n----------------\n\n");
}

TEST_F(Lifecycle, TerminateWithoutADriverStillRemovesBothCommands) {
  Vorn::UnitTesting::Initialize();
  // Ends just the driver and leaves the commands registered, so the following Terminate has
  // commands to remove but no driver to destroy.
  Vorn::TestDriver::Terminate();
  const std::uint64_t serial = Vorn::CurrentDriverSerial();

  Vorn::UnitTesting::Terminate();

  EXPECT_TRUE(ConsoleCommands().empty());
  EXPECT_EQ(Vorn::CurrentDriverSerial(), serial) << "Terminate created a driver";
}

TEST_F(Lifecycle, FirstRequestsOnAnEmptyTreePrintOnlyTheFrame) {
  Vorn::UnitTesting::Initialize();
  const std::uint64_t serial = Vorn::CurrentDriverSerial();

  EXPECT_EQ(Invoke("test.list", ""), "Installed tests:\n----------------\n\n");
  // Initialize made no driver, so the increase comes from the list request.
  EXPECT_EQ(Vorn::CurrentDriverSerial(), serial + 1) << "the request did not create the driver";
  EXPECT_EQ(Invoke("test.run", ""),
            "Running tests:\n"
            "--------------\n"
            "\n"
            "Test Summary:\n"
            "    0 test(s) were run.\n"
            "    0 test(s) failed.\n");
}

// The framework started, with root.Alpha.One, root.Alpha.Two and root.Beta installed.
class Commands : public Lifecycle {
 protected:
  void SetUp() override {
    // Must come first: it stops the framework, and run later it would discard the commands and the
    // tree built here.
    Lifecycle::SetUp();
    Vorn::UnitTesting::Initialize();
    auto* alpha = new Vorn::TestSuite("Alpha");
    alpha->AddTest(new ProbeCase(one_));
    alpha->AddTest(new ProbeCase(two_));
    // Adds to the driver's root directly, so these tests do not depend on the registry.
    Vorn::detail::InternalAccess::AddTest(*Vorn::TestDriver::Instance(), alpha);
    Vorn::detail::InternalAccess::AddTest(*Vorn::TestDriver::Instance(), new ProbeCase(beta_));
  }

  // The installed cases report to these probes. As fixture members they last until after TearDown,
  // which destroys the tree first.
  Probe one_{u"One"};
  Probe two_{u"Two"};
  Probe beta_{u"Beta"};
};

TEST_F(Commands, ListPassesItsArgumentUnchanged) {
  struct Case {
    const char* arguments;
    const char* output;
  };
  // The heading repeats the argument as given, while the listed names leave out the root.
  // "Alpha.T" selects Alpha.Two, so a path may end inside a segment; an empty argument lists
  // everything and drops the parentheses.
  const Case cases[] = {
      {"", "Installed tests:\n----------------\nAlpha.One\nAlpha.Two\nBeta\n\n"},
      {"Alpha.T", "Installed tests (Alpha.T):\n--------------------------\nAlpha.Two\n\n"},
      {"root.Beta", "Installed tests (root.Beta):\n----------------------------\nBeta\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Invoke("test.list", c.arguments), c.output) << "arguments: " << c.arguments;
  }
}

TEST_F(Commands, RunPassesItsArgumentUnchanged) {
  // The elapsed ticks differ from run to run, so MaskTicks puts N in their place before the
  // comparison.
  EXPECT_EQ(MaskTicks(Invoke("test.run", "Alpha.One")),
            "Running tests (Alpha.One):\n"
            "--------------------------\n"
            "Running: Alpha.One\n"
            "Test: root.Alpha.One\n"
            "Elapsed Time: N clock ticks.\n"
            "\n"
            "\n"
            "Test Summary:\n"
            "    1 test(s) were run.\n"
            "    0 test(s) failed.\n");
}

TEST_F(Commands, EachRequestWritesOnlyToItsOwnStream) {
  tessil::oUTF16StringStream first;
  tessil::oUTF16StringStream second;

  ASSERT_TRUE(CommandRegistry::Invoke(Utf16("test.list"), Utf16("Beta"), first));
  ASSERT_TRUE(CommandRegistry::Invoke(Utf16("test.run"), Utf16("Beta"), second));
  // Goes back to the first stream after a run on the second, so a stream left over from the
  // previous request would show up as text in the wrong place.
  ASSERT_TRUE(CommandRegistry::Invoke(Utf16("test.list"), Utf16("Alpha.O"), first));

  EXPECT_EQ(Utf8(first.str()),
            "Installed tests (Beta):\n"
            "-----------------------\n"
            "Beta\n"
            "\n"
            "Installed tests (Alpha.O):\n"
            "--------------------------\n"
            "Alpha.One\n"
            "\n");
  // Only the run's output may be here; neither listing may have reached this stream.
  EXPECT_EQ(MaskTicks(Utf8(second.str())),
            "Running tests (Beta):\n"
            "---------------------\n"
            "Running: Beta\n"
            "Test: root.Beta\n"
            "Elapsed Time: N clock ticks.\n"
            "\n"
            "\n"
            "Test Summary:\n"
            "    1 test(s) were run.\n"
            "    0 test(s) failed.\n");
}

}  // namespace
