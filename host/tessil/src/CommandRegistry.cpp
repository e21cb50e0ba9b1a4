// The console's command base class and its process-wide command table.
#include <algorithm>

#include "tessil/Config.h"
#include "tessil/Console.h"

namespace tessil {
namespace console {
namespace {

// Keeps the process's console commands in one vector and creates a command object from its entry
// when asked. Registration, removal and lookup by name all go through FindEntry, a linear search
// over the vector. Invoke builds on Create, and Create on Find. The table is a local static, built
// on first use, so registration also works from static initialisers in other files.
std::vector<CommandRegistry::Entry>& Table() {
  static std::vector<CommandRegistry::Entry> table;
  return table;
}

std::vector<CommandRegistry::Entry>::iterator FindEntry(const UTF16String& name) {
  auto& table = Table();
  return std::find_if(table.begin(), table.end(),
                      [&](const CommandRegistry::Entry& entry) { return entry.name == name; });
}

}  // namespace

Command::Command(const UTF16String& name, const UTF16String& usage) : name_(name), usage_(usage) {}

Command::~Command() = default;

void CommandRegistry::RegisterCommand(const UTF16String& name, const UTF16String& usage,
                                      CommandFactory factory) {
  const config::ReplacementValue none;
  if (factory == nullptr) {
    config::ThrowError(config::kErrorLevelError,
                       "$$$/tessil/console/Error/NullFactory=A command needs a factory.", 0, 0,
                       true, none, none, none, none);
  }
  // Both checks come before the push_back and ThrowError does not return, so a refused
  // registration leaves the table as it was and names stay unique.
  if (FindEntry(name) != Table().end()) {
    config::ThrowError(config::kErrorLevelError,
                       "$$$/tessil/console/Error/DuplicateCommand=The command is already "
                       "registered.",
                       0, 0, true, none, none, none, none);
  }
  Table().push_back(Entry{name, usage, factory});
}

Command* CommandRegistry::UnregisterCommand(const UTF16String& name) {
  auto it = FindEntry(name);
  if (it != Table().end()) Table().erase(it);
  return nullptr;
}

// The pointer leads into the vector: a later registration or removal can leave it dangling, so use
// it at once, as Create does.
const CommandRegistry::Entry* CommandRegistry::Find(const UTF16String& name) {
  auto it = FindEntry(name);
  return it == Table().end() ? nullptr : &*it;
}

std::unique_ptr<Command> CommandRegistry::Create(const UTF16String& name) {
  const Entry* entry = Find(name);
  if (entry == nullptr) return nullptr;
  return std::unique_ptr<Command>(entry->factory(entry->name, entry->usage));
}

// The command object lives for this one call. False means only that the name is unknown; nothing
// is written to out then.
bool CommandRegistry::Invoke(const UTF16String& name, const UTF16String& arguments,
                             UTF16OutputStream& out) {
  std::unique_ptr<Command> command = Create(name);
  if (command == nullptr) return false;
  command->Invoke(arguments, out);
  return true;
}

// Returns a copy, which stays valid while the table changes.
std::vector<CommandRegistry::Entry> CommandRegistry::Commands() { return Table(); }

}  // namespace console
}  // namespace tessil
