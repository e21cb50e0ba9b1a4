// The console commands: each hands its stream to the driver and forwards its argument text.
#include "TestCommands.h"

#include "TestRequest.h"
#include "Vorn/TestDriver.h"

namespace Vorn {
namespace Commands {
namespace Test {

void List::Invoke(const UTF16String& arguments, tessil::UTF16OutputStream& out) {
  TestDriver* driver = TestDriver::Instance();
  // Claimed before the stream is handed over: a refused request leaves the one in progress alone.
  TestRequest request(*driver);
  request.SetStream(out);
  request.List(arguments);
}

tessil::console::Command* List::Create(const UTF16String& name, const UTF16String& usage) {
  return new List(name, usage);
}

void Run::Invoke(const UTF16String& arguments, tessil::UTF16OutputStream& out) {
  TestDriver* driver = TestDriver::Instance();
  TestRequest request(*driver);
  request.SetStream(out);
  request.Run(arguments);
}

tessil::console::Command* Run::Create(const UTF16String& name, const UTF16String& usage) {
  return new Run(name, usage);
}

}  // namespace Test
}  // namespace Commands
}  // namespace Vorn
