// Listeners for the running tests: one that writes down every event, one that throws.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <Vorn/TestListener.h>

#include "OutputText.h"

namespace vorn_test {

// Writes one line per event into a text, with what the event says: the names, the outcome, the
// error's kind, type and texts, and whether the tick count is the one in the log.
class RecordingListener : public Vorn::TestListener {
 public:
  void OnRunStart(const Vorn::RunStart& start) override {
    trace_ += "run " + Utf8(start.Path()) + " as " + Utf8(start.Selection()) + ", " +
              std::to_string(start.SelectedCount()) + " selected\n";
  }
  void OnCaseStart(const Vorn::CaseName& name) override {
    trace_ += "start " + Utf8(name.qualifiedName) + "\n";
  }
  void OnCaseEnd(const Vorn::CaseResult& result) override {
    static const char* const kOutcomes[] = {"passed", "failed", "error"};
    static const char* const kKinds[] = {"none",      "TestFailure", "TestError",
                                         "Exception", "standard",    "other"};
    const std::string log = Utf8(result.log);
    const std::string ticks = "Elapsed Time: " + std::to_string(result.elapsedTicks) + " clock";
    trace_ += "end " + Utf8(result.name.qualifiedName) + " (" + Utf8(result.name.name) + " in " +
              Utf8(result.name.SuitePath()) + ") " + kOutcomes[static_cast<int>(result.outcome)] +
              " " + kKinds[static_cast<int>(result.errorKind)];
    if (!result.errorType.empty()) trace_ += " " + result.errorType;
    if (!result.errorWhat.empty()) trace_ += " what=\"" + result.errorWhat + "\"";
    if (!result.message.empty()) trace_ += " message=\"" + Utf8(result.message) + "\"";
    trace_ += log.find(ticks) == std::string::npos ? " ticks differ" : "";
    trace_ += "\n" + MaskTicks(log);
  }
  void OnRunEnd(const Vorn::RunSummary& summary) override {
    trace_ += "end of " + Utf8(summary.path) + " as " + Utf8(summary.selection) + ": " +
              std::to_string(summary.run) + " run, " + std::to_string(summary.failed) + " failed" +
              (summary.terminated ? ", terminated" : "");
    for (const Vorn::CaseName& name : summary.unrun) {
      trace_ += ", unrun " + Utf8(name.qualifiedName) + " (" + Utf8(name.name) + ")";
    }
    trace_ += "\n";
  }
  void OnListenerError(const Vorn::ListenerError& error) override {
    trace_ += std::string("listener error in ") + error.event + ": " + error.errorType + " \"" +
              error.errorWhat + "\"\n";
  }

  const std::string& Trace() const { return trace_; }
  void Clear() { trace_.clear(); }

 private:
  std::string trace_;
};

// Throws from every call, and counts the calls it got.
class ThrowingListener : public Vorn::TestListener {
 public:
  void OnRunStart(const Vorn::RunStart&) override { Throw(); }
  void OnCaseStart(const Vorn::CaseName&) override { Throw(); }
  void OnCaseEnd(const Vorn::CaseResult&) override { Throw(); }
  void OnRunEnd(const Vorn::RunSummary&) override { Throw(); }
  void OnListenerError(const Vorn::ListenerError&) override { Throw(); }

  int Calls() const { return calls_; }

 private:
  void Throw() {
    ++calls_;
    throw std::logic_error("listener broke");
  }

  int calls_ = 0;
};

// Tells whether the whole-output tests run with listeners registered: the same tests run twice,
// once with VORN_TEST_LISTENERS=1 in the environment, and must write the same texts.
inline bool WithListeners() {
  const char* value = std::getenv("VORN_TEST_LISTENERS");
  return value != nullptr && std::string(value) == "1";
}

}  // namespace vorn_test
