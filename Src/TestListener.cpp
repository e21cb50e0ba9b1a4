// The listener's calls, which do nothing unless a listener overrides them.
#include "Vorn/TestListener.h"

#include "Vorn/BodyRunner.h"

namespace Vorn {

TestListener::~TestListener() = default;

BodyRunner::~BodyRunner() = default;

bool BodyRunner::Took(std::uint64_t&, std::chrono::nanoseconds&) { return false; }

void TestListener::OnRunStart(const RunStart&) {}
void TestListener::OnCaseStart(const CaseName&) {}
void TestListener::OnCaseEnd(const CaseResult&) {}
void TestListener::OnRunEnd(const RunSummary&) {}
void TestListener::OnListenerError(const ListenerError&) {}

}  // namespace Vorn
