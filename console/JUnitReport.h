// The session's results as one JUnit XML document.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <Vorn/TestListener.h>

#include "OutputTee.h"

namespace vorn_console {

// Listens to every run of the session and keeps, for each run line, one <testsuite> of the
// document: a <testcase> for each case run, with its <failure> or <error> and what it wrote to the
// output (<system-out>, taken from the tee), and a <testcase> with <skipped> for each selected
// case a termination left unrun. The tee is not owned and outlives the report.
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

  void CloseSuite();
  // Appends the classname attribute: the qualified path of the case's suite.
  void AppendClassname(std::string& out, const Vorn::CaseName& name);

  OutputTee* tee_;
  std::string hostname_;
  std::vector<Suite> suites_;
  bool open_ = false;
  UTF16String suitePath_;
  std::string classname_;
};

}  // namespace vorn_console
