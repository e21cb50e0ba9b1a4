// The session's results as one JUnit XML document.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <Vorn/TestListener.h>

#include "CaseAttempt.h"
#include "OutputTee.h"

namespace vorn_console {

// Listens to every run of the session and keeps, for each run line, one <testsuite> of the
// document: a <testcase> for each case run, with its <failure> or <error> (and the further
// executions of a failed case, see Retried) and what it wrote to the output (<system-out>, taken
// from the tee), and a <testcase> with <skipped> for each selected case a termination left unrun.
// The tee is not owned and outlives the report.
class JUnitReport : public Vorn::TestListener {
 public:
  // Takes what the cases write from tee; names the machine hostname in every suite.
  JUnitReport(OutputTee& tee, std::string hostname);
  ~JUnitReport() override;

  void OnRunStart(const Vorn::RunStart& start) override;
  void OnCaseStart(const Vorn::CaseName& name) override;
  void OnCaseEnd(const Vorn::CaseResult& result) override;
  void OnRunEnd(const Vorn::RunSummary& summary) override;

  // Ends a console line: a run that did not end keeps the cases it ran.
  void LineEnded();

  // Adds to the last line's case qualifiedName, which failed by a check, the further executions
  // that failed, each after the one before. When the case then passed, every failure of it becomes
  // a <flakyFailure> (<flakyError>), and it no longer counts as failed; otherwise they follow its
  // <failure> as <rerunFailure> (<rerunError>).
  void Retried(const UTF16String& qualifiedName, const std::vector<CaseAttempt>& attempts,
               bool passed);

  // Returns the whole document: <testsuites> with the suites so far.
  std::string Document() const;

 private:
  struct Suite {
    std::string name;   // the name attribute, escaped
    std::string stamp;  // the timestamp and hostname attributes, escaped
    std::int64_t tests = 0;
    std::int64_t failures = 0;
    std::int64_t errors = 0;
    std::int64_t skipped = 0;
    std::chrono::nanoseconds time{0};
    std::string cases;
  };

  // Where the <failure> of a case of the last suite stands in its text.
  struct Failed {
    UTF16String qualifiedName;
    std::size_t begin;
    std::size_t end;
    bool retried;
  };

  void CloseSuite();
  // Appends the classname attribute: the qualified path of the case's suite.
  void AppendClassname(std::string& out, const Vorn::CaseName& name);

  OutputTee* tee_;
  std::string hostname_;
  std::vector<Suite> suites_;
  bool open_ = false;
  // The cases of the last suite that failed by a check, in the order they ran.
  std::vector<Failed> failed_;
  UTF16String suitePath_;
  std::string classname_;
};

}  // namespace vorn_console
