// The session's results as one JUnit XML document.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <Vorn/TestListener.h>
#include <tessil/CrashGuard.h>

#include "OutputTee.h"

namespace vorn_console {

// Listens to every run of the session and keeps, for each run line, one <testsuite> of the
// document: a <testcase> for each case run, with its <failure> or <error> and what it wrote to the
// output (<system-out>, taken from the tee), and a <testcase> with <skipped> for each selected
// case a termination left unrun. The tee is not owned and outlives the report.
//
// While a case runs, the report also holds the document as it would be if that case crashed: the
// case with an <error> and the run's cases after it with <skipped>. CrashPieces hands it out in
// pieces that a crash callback can write without building anything.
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

  // The most pieces CrashPieces hands out.
  static constexpr std::size_t kCrashPieces = 10;
  // While a case runs (between its OnCaseStart and OnCaseEnd), sets pieces to the document with
  // that case crashed as how tells, and returns how many there are; otherwise returns 0. Only
  // reads what OnCaseStart prepared: safe in a crash callback.
  std::size_t CrashPieces(const char* how,
                          tessil::system::CrashPiece (&pieces)[kCrashPieces]) const noexcept;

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
  // Appends the whole <testsuite> element of suite.
  static void AppendSuite(std::string& out, const Suite& suite);
  // Appends the <testsuite> start tag of suite, with extra cases counted as tests, errors and
  // skipped ones.
  static void AppendSuiteStart(std::string& out, const Suite& suite, std::int64_t tests,
                               std::int64_t errors, std::int64_t skipped);
  // Appends the XML declaration and the <testsuites> start tag, with extra cases counted.
  void AppendDocumentStart(std::string& out, std::int64_t tests, std::int64_t errors) const;
  // Prepares the pieces of the document with the case crashed.
  void PrepareCrash(const Vorn::CaseName& name);
  // Appends a <testcase> with <skipped> and message for a case left unrun.
  void AppendSkipped(std::string& out, const Vorn::CaseName& name, const char* message);
  // Appends the classname attribute: the qualified path of the case's suite.
  void AppendClassname(std::string& out, const Vorn::CaseName& name);

  OutputTee* tee_;
  std::string hostname_;
  std::vector<Suite> suites_;
  bool open_ = false;
  UTF16String suitePath_;
  std::string classname_;
  // The suites closed so far, as the document holds them.
  std::string closedSuites_;
  // The <testcase> elements, each with <skipped>, of the current run's selected cases, and where
  // each begins, one more for the end.
  std::string unrunCases_;
  std::vector<std::size_t> unrunStarts_;
  // How many cases of the current run started.
  std::size_t started_ = 0;
  // The pieces of the document with the running case crashed, when crashReady_.
  bool crashReady_ = false;
  std::string crashStart_;
  std::string crashSuiteStart_;
  std::string crashCase_;
  std::size_t crashUnrunFrom_ = 0;
};

}  // namespace vorn_console
