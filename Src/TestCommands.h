// The console commands "test.list" and "test.run".
#pragma once

#include <tessil/Console.h>

namespace Vorn {
namespace Commands {
namespace Test {

// "test.list PATH": lists the test cases below PATH.
class List : public tessil::console::Command {
 public:
  using tessil::console::Command::Command;

  void Invoke(const UTF16String& arguments, tessil::UTF16OutputStream& out) override;

  // Makes a new List command; the caller owns it.
  static tessil::console::Command* Create(const UTF16String& name, const UTF16String& usage);
};

// "test.run PATH": runs the test cases below PATH.
class Run : public tessil::console::Command {
 public:
  using tessil::console::Command::Command;

  void Invoke(const UTF16String& arguments, tessil::UTF16OutputStream& out) override;

  // Makes a new Run command; the caller owns it.
  static tessil::console::Command* Create(const UTF16String& name, const UTF16String& usage);
};

}  // namespace Test
}  // namespace Commands
}  // namespace Vorn
