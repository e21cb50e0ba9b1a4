// The host console: the command base class and the process-wide command registry.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "tessil/Export.h"
#include "tessil/UTF16Stream.h"
#include "tessil/UTF16String.h"

namespace tessil {
namespace console {

// Base of every console command: holds its name and usage text, copied at construction.
// Command objects are made by the factory given at registration and owned by whoever made them.
class TESSIL_API Command {
 public:
  Command(const UTF16String& name, const UTF16String& usage);
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  virtual ~Command();

  // Runs the command with the argument text of the console line, writing to out.
  virtual void Invoke(const UTF16String& arguments, UTF16OutputStream& out) = 0;

  // Returns the command's name.
  const UTF16String& Name() const { return name_; }
  // Returns the command's usage text.
  const UTF16String& Usage() const { return usage_; }

 private:
  UTF16String name_;
  UTF16String usage_;
};

// Makes a command object from a name and a usage text; the caller owns the result.
using CommandFactory = Command* (*)(const UTF16String& name, const UTF16String& usage);

// The console's table of commands, in registration order. One table per process; it is used by
// one thread at a time, normally the console's.
class TESSIL_API CommandRegistry {
 public:
  // One registered command.
  struct Entry {
    UTF16String name;
    UTF16String usage;
    CommandFactory factory;
  };

  // Adds a command; raises the host's error for a null factory or a name already registered.
  static void RegisterCommand(const UTF16String& name, const UTF16String& usage,
                              CommandFactory factory);

  // Removes the named command. The registry keeps no command objects, so there is none to hand
  // back: the result is always null. An unknown name is ignored.
  static Command* UnregisterCommand(const UTF16String& name);

  // Returns the entry registered under name, or null; valid until the table next changes.
  static const Entry* Find(const UTF16String& name);

  // Makes a new command object for the named command; null when no such command is registered.
  static std::unique_ptr<Command> Create(const UTF16String& name);

  // Makes the named command and invokes it with arguments and out; returns false, running
  // nothing, when no such command is registered. Whatever the command throws passes through.
  static bool Invoke(const UTF16String& name, const UTF16String& arguments, UTF16OutputStream& out);

  // Returns a copy of every entry, in registration order.
  static std::vector<Entry> Commands();
};

}  // namespace console
}  // namespace tessil
