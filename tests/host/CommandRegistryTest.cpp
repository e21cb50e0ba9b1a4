// Tests of the console's command registry and the command base class.
#include <tessil/Config.h>
#include <tessil/Console.h>
#include <tessil/UTF16Stream.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "OutputText.h"

namespace {

using tessil::console::Command;
using tessil::console::CommandRegistry;
using vorn_test::Utf8;

// What the factories were called with, and how many commands are alive.
std::vector<std::string> factoryCalls;
// Rises in EchoCommand's constructor and falls in its destructor, so 0 after a call means that
// every command made has been deleted.
int liveCommands = 0;

// Writes its name, usage and arguments, or throws when its arguments say so.
class EchoCommand : public Command {
 public:
  EchoCommand(const UTF16String& name, const UTF16String& usage) : Command(name, usage) {
    ++liveCommands;
  }
  ~EchoCommand() override { --liveCommands; }

  // The throw comes before any output, so a failing command leaves the stream as it was. Otherwise
  // name "echo", usage "echo TEXT" and arguments "one" give the line "echo|echo TEXT|one".
  void Invoke(const UTF16String& arguments, tessil::UTF16OutputStream& out) override {
    if (arguments == u"throw") throw std::runtime_error("command failed");
    out << Name() << u'|' << Usage() << u'|' << arguments << std::endl;
  }

  // Logs the call before making the command, so a test can count factory calls and see their
  // arguments. The caller owns the returned pointer.
  static Command* Create(const UTF16String& name, const UTF16String& usage) {
    factoryCalls.push_back(Utf8(name) + "/" + Utf8(usage));
    return new EchoCommand(name, usage);
  }
};

// Differs from EchoCommand::Create in its address, which lets a test tell whose factory an entry
// holds. It adds nothing to factoryCalls.
Command* OtherFactory(const UTF16String& name, const UTF16String& usage) {
  return new EchoCommand(name + u"!", usage);
}

// Leaves the process-wide table as empty as it found it.
class CommandRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table outlives a single test, so an entry left by an earlier one would spoil the order
    // and contents that Table() is compared with. A fatal failure here keeps the test body from
    // running.
    ASSERT_TRUE(CommandRegistry::Commands().empty());
    factoryCalls.clear();
    liveCommands = 0;
  }
  void TearDown() override {
    for (const CommandRegistry::Entry& entry : CommandRegistry::Commands()) {
      CommandRegistry::UnregisterCommand(entry.name);
    }
    // Commands a test held in a unique_ptr are gone by now, so a count above 0 points to one that
    // was never deleted.
    EXPECT_EQ(liveCommands, 0);
  }
};

// The registry's table as "name/usage" texts, in its order.
std::vector<std::string> Table() {
  std::vector<std::string> table;
  for (const CommandRegistry::Entry& entry : CommandRegistry::Commands()) {
    table.push_back(Utf8(entry.name) + "/" + Utf8(entry.usage));
  }
  return table;
}

TEST_F(CommandRegistryTest, KeepsTheRegistrationOrder) {
  CommandRegistry::RegisterCommand(u"test.run", u"test.run PATH", &EchoCommand::Create);
  CommandRegistry::RegisterCommand(u"test.list", u"test.list PATH", &OtherFactory);
  CommandRegistry::RegisterCommand(u"a", u"", &EchoCommand::Create);
  // "a" comes last because it was registered last; a sorted table would put it first. Its empty
  // usage leaves nothing after the slash.
  const std::vector<std::string> expected = {"test.run/test.run PATH", "test.list/test.list PATH",
                                             "a/"};
  EXPECT_EQ(Table(), expected);
  EXPECT_EQ(CommandRegistry::Commands()[1].factory, &OtherFactory);
  EXPECT_TRUE(factoryCalls.empty()) << "registration makes no command";
}

TEST_F(CommandRegistryTest, FindsByExactName) {
  CommandRegistry::RegisterCommand(u"test.run", u"usage", &EchoCommand::Create);
  const CommandRegistry::Entry* entry = CommandRegistry::Find(u"test.run");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->name, u"test.run");
  EXPECT_EQ(entry->usage, u"usage");
  EXPECT_EQ(entry->factory, &EchoCommand::Create);
  // Lookup is case-sensitive, takes no prefix for a match, and finds nothing under an empty name.
  EXPECT_EQ(CommandRegistry::Find(u"TEST.RUN"), nullptr);
  EXPECT_EQ(CommandRegistry::Find(u"test.ru"), nullptr);
  EXPECT_EQ(CommandRegistry::Find(u""), nullptr);
}

TEST_F(CommandRegistryTest, CreateCallsTheFactoryWithNameAndUsage) {
  CommandRegistry::RegisterCommand(u"test.list", u"test.list PATH", &EchoCommand::Create);
  // Create hands over ownership, so the command is held in a unique_ptr and deleted when the test
  // ends, before TearDown counts.
  std::unique_ptr<Command> command = CommandRegistry::Create(u"test.list");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(factoryCalls, std::vector<std::string>{"test.list/test.list PATH"});
  EXPECT_EQ(command->Name(), u"test.list");
  EXPECT_EQ(command->Usage(), u"test.list PATH");
  EXPECT_EQ(CommandRegistry::Create(u"unknown"), nullptr);
  // Still the one call from the known name: asking for an unknown one must not reach a factory.
  EXPECT_EQ(factoryCalls.size(), 1u);
}

TEST_F(CommandRegistryTest, InvokeRunsAFreshCommandAndDeletesIt) {
  CommandRegistry::RegisterCommand(u"echo", u"echo TEXT", &EchoCommand::Create);
  tessil::oUTF16StringStream out;
  EXPECT_TRUE(CommandRegistry::Invoke(u"echo", u"one", out));
  EXPECT_TRUE(CommandRegistry::Invoke(u"echo", u"two", out));
  EXPECT_EQ(Utf8(out.str()), "echo|echo TEXT|one\necho|echo TEXT|two\n");
  // Two calls for two invocations show that the first command was not kept and used again.
  EXPECT_EQ(factoryCalls.size(), 2u);
  EXPECT_EQ(liveCommands, 0);
}

TEST_F(CommandRegistryTest, InvokeAnswersFalseForAnUnknownName) {
  CommandRegistry::RegisterCommand(u"echo", u"", &EchoCommand::Create);
  tessil::oUTF16StringStream out;
  // "ech" is a prefix of the registered "echo", so this also shows that Invoke matches whole
  // names. A failed lookup writes nothing and makes no command.
  EXPECT_FALSE(CommandRegistry::Invoke(u"ech", u"one", out));
  EXPECT_EQ(out.str(), u"");
  EXPECT_TRUE(factoryCalls.empty());
}

TEST_F(CommandRegistryTest, InvokeLetsWhatTheCommandThrowsPass) {
  CommandRegistry::RegisterCommand(u"echo", u"", &EchoCommand::Create);
  tessil::oUTF16StringStream out;
  // The exception leaves through Invoke, which must still free the command while the stack
  // unwinds; the caller gets no pointer to delete.
  EXPECT_THROW(CommandRegistry::Invoke(u"echo", u"throw", out), std::runtime_error);
  EXPECT_EQ(liveCommands, 0) << "the command is deleted on the way out";
}

TEST_F(CommandRegistryTest, RefusesADuplicateNameAndANullFactory) {
  CommandRegistry::RegisterCommand(u"test.run", u"first", &EchoCommand::Create);
  try {
    CommandRegistry::RegisterCommand(u"test.run", u"second", &OtherFactory);
    // FAIL returns from the test, so the checks after it run only when the registration threw.
    FAIL() << "a duplicate name was registered";
  } catch (const tessil::config::Error& error) {
    EXPECT_EQ(error.Level(), tessil::config::kErrorLevelError);
    EXPECT_EQ(error.Key(), "$$$/tessil/console/Error/DuplicateCommand");
    EXPECT_STREQ(error.what(), "The command is already registered.");
  }
  try {
    CommandRegistry::RegisterCommand(u"other", u"usage", nullptr);
    FAIL() << "a null factory was registered";
  } catch (const tessil::config::Error& error) {
    EXPECT_EQ(error.Key(), "$$$/tessil/console/Error/NullFactory");
    EXPECT_STREQ(error.what(), "A command needs a factory.");
  }
  // Neither refusal changed the table: the first entry keeps its usage and factory, and "other"
  // was not added.
  EXPECT_EQ(Table(), std::vector<std::string>{"test.run/first"});
  EXPECT_EQ(CommandRegistry::Find(u"test.run")->factory, &EchoCommand::Create);
}

TEST_F(CommandRegistryTest, UnregisterRemovesTheCommandAndReturnsNull) {
  CommandRegistry::RegisterCommand(u"test.run", u"run", &EchoCommand::Create);
  CommandRegistry::RegisterCommand(u"test.list", u"list", &EchoCommand::Create);
  CommandRegistry::RegisterCommand(u"help", u"help", &EchoCommand::Create);
  // The result is null both for a removed command and for an unknown name, so it can't tell a
  // caller which of the two happened.
  EXPECT_EQ(CommandRegistry::UnregisterCommand(u"test.list"), nullptr);
  EXPECT_EQ(CommandRegistry::Find(u"test.list"), nullptr);
  EXPECT_EQ(CommandRegistry::Create(u"test.list"), nullptr);
  // Taking out the middle entry leaves the others in their order. The extra parentheses keep the
  // macro from reading the comma inside the braces as one between its arguments.
  EXPECT_EQ(Table(), (std::vector<std::string>{"test.run/run", "help/help"}));
  EXPECT_EQ(CommandRegistry::UnregisterCommand(u"test.list"), nullptr) << "unknown name ignored";
  EXPECT_EQ(Table(), (std::vector<std::string>{"test.run/run", "help/help"}));
  // The name is free again.
  CommandRegistry::RegisterCommand(u"test.list", u"again", &OtherFactory);
  // The name registered again goes to the end, not back to its old place between the other two.
  EXPECT_EQ(Table(), (std::vector<std::string>{"test.run/run", "help/help", "test.list/again"}));
}

}  // namespace
