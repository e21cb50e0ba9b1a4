// Running the bodies of a run's cases somewhere else, and replaying here what each did.
#pragma once

#include <chrono>
#include <cstdint>

#include "Vorn/ExceptionDescription.h"
#include "Vorn/Export.h"
#include "Vorn/TestListener.h"

namespace Vorn {

class TestCaseBase;
class TestContext;

// Takes the runner's place where it calls a case's body (TestDriver::SetBodyRunner). A host that
// ran the body elsewhere, in another process, replays here what it did: it writes what the body
// wrote to the context's trace stream, then returns as a body that passed, throws a
// ReplayedThrow for one that failed or erred, or skips as the body did (VORN_SKIP). The run then
// announces, logs, records, reports and stops exactly as if the body had run here.
class VORNUNITTESTING_API BodyRunner {
 public:
  BodyRunner() = default;
  BodyRunner(const BodyRunner&) = default;
  BodyRunner& operator=(const BodyRunner&) = default;
  virtual ~BodyRunner();

  // Runs or replays the body of testCase, named name, with context.
  virtual void RunBody(TestCaseBase& testCase, const CaseName& name, TestContext& context) = 0;

  // Asked right after RunBody: sets the ticks and the wall-clock time the body took where it ran
  // and answers true, or answers false to keep what the runner measured here.
  virtual bool Took(std::uint64_t& ticks, std::chrono::nanoseconds& duration);
};

}  // namespace Vorn
