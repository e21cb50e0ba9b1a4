// What the driver offers inside the library beyond its public interface.
#pragma once

#include <cstdint>
#include <vector>

#include <tessil/UTF16Stream.h>
#include <tessil/UTF16String.h>

#include "Vorn/TestDriver.h"

namespace Vorn {

// Returns the serial number of the driver built last (1 for the first); 0 before any.
std::uint64_t CurrentDriverSerial();

// Throws std::logic_error("a test request is already in progress") while a request is in
// progress, on any thread. The calls that would change what the request in progress relies on
// (the stream, the filter, the tree, the driver itself) make it first, before they change
// anything.
void RefuseDuringRequest();

// One listing or run request. Making it claims the driver for the request and the object's
// lifetime, so that a request started while another one is in progress, by a test body or by
// another thread, is refused before it touches the context: the two would share it. The driver is
// not owned and outlives the request.
class TestRequest {
 public:
  // Claims the driver; throws std::logic_error("a test request is already in progress") when
  // another request holds it.
  explicit TestRequest(TestDriver& driver);
  TestRequest(const TestRequest&) = delete;
  TestRequest& operator=(const TestRequest&) = delete;
  // Releases the claim.
  ~TestRequest();

  // Makes stream the destination of the request, as TestContext::SetTraceOut does outside one.
  void SetStream(tessil::UTF16OutputStream& stream);
  // Lists the test cases that path selects, as TestDriver::List does.
  void List(const UTF16String& path);
  // Runs the test cases that path selects, as TestDriver::Run does.
  void Run(const UTF16String& path);
  // Runs the cases of these qualified names, as TestDriver::RunCases does: with the events going
  // to listeners when it is not null, else to the registered ones.
  void RunCases(const std::vector<UTF16String>& qualifiedNames,
                const std::vector<TestListener*>* listeners);
  // Returns the cases a listing of path shows, as TestDriver::EnumerateCases does.
  std::vector<CaseInfo> EnumerateCases(const UTF16String& path);
  // Returns the cases a run of these qualified names runs, as TestDriver::EnumerateCases does.
  std::vector<CaseInfo> EnumerateCases(const std::vector<UTF16String>& qualifiedNames);

 private:
  // Runs what the context's selection holds, its banner showing shown.
  void RunSelected(const UTF16String& shown, const std::vector<TestListener*>& listeners);

  TestDriver& driver_;
};

}  // namespace Vorn
