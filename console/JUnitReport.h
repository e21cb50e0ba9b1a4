// The session's results as one JUnit XML document.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <ConsolePlatform/CrashGuard.h>
#include <Vorn/TestListener.h>

#include "CaseAttempt.h"
#include "OutputTee.h"
#include "SessionReport.h"

namespace vorn_console {

// Listens to every run of the session and keeps, for each run line, one <testsuite> of the
// document: a <testcase> for each case run, with its <failure> or <error> (and the further
// executions of a failed case, see Retried) and what it wrote to the output (<system-out>, taken
// from the tee), and a <testcase> with <skipped> for each selected case a termination left unrun.
// The tee is not owned and outlives the report.
//
// While a case runs, the report can also write the document as it would be if that case crashed:
// the case with an <error> and the run's cases after it with <skipped>, in a crash callback.
//
// A supervisor, which hears the events from its worker, feeds the report through StartRun,
// StartCase, AddCase and EndRun instead of the listener calls, with no tee.
class JUnitReport : public SessionReport {
 public:
  // Takes what the cases write from tee (none where the events come through the Start and Add
  // calls); names the machine hostname in every suite.
  JUnitReport(OutputTee* tee, std::string hostname);
  ~JUnitReport() override;

  void OnRunStart(const Vorn::RunStart& start) override;
  void OnCaseStart(const Vorn::CaseName& name) override;
  void OnCaseEnd(const Vorn::CaseResult& result) override;
  void OnRunEnd(const Vorn::RunSummary& summary) override;

  // A run with selection and its selected cases starts; a case of it starts; a case ended, having
  // written written; the run ended, leaving unrun the cases named.
  void StartRun(const UTF16String& selection, const std::vector<Vorn::CaseName>& selected);
  void StartCase();
  void AddCase(const Vorn::CaseResult& result, const UTF16String& written);
  void EndRun(const std::vector<Vorn::CaseName>& unrun);

  // Ends a console line: a run that did not end keeps the cases it ran.
  void LineEnded() override;

  // Adds to the last line's case qualifiedName, which failed by a check, the further executions
  // that failed, each after the one before. When the case then passed, every failure of it becomes
  // a <flakyFailure> (<flakyError>), and it no longer counts as failed; otherwise they follow its
  // <failure> as <rerunFailure> (<rerunError>).
  void Retried(const UTF16String& qualifiedName, const std::vector<CaseAttempt>& attempts,
               bool passed) override;

  // Returns the whole document: <testsuites> with the suites so far.
  std::string Document() const;

  // While a case runs (between its OnCaseStart and OnCaseEnd), writes file whole with the
  // document as it would be if that case crashed as how tells, and returns whether it was
  // written; otherwise returns false. Builds nothing and allocates nothing: safe in a crash
  // callback.
  bool WriteCrashed(const char* how, platform::CrashFile& file) const noexcept;

  // Returns the document as it is when the session ended early: the case that ran, if one did,
  // with an <error> of type whose message is message, and the rest of the run's selected cases
  // with <skipped> and skippedMessage.
  std::string EndedDocument(const std::string& message, const char* type,
                            const char* skippedMessage) const;

  // The skipped message of the cases a crash left unrun.
  static const char kSkippedByCrash[];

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
  // Hands add (a callable taking a pointer and a size) the <testsuite> start tag of suite, with
  // extra cases counted as tests, errors and skipped ones.
  template <typename Add>
  static void EmitSuiteStart(const Add& add, const Suite& suite, std::int64_t tests,
                             std::int64_t errors, std::int64_t skipped);
  // Hands add the XML declaration and the <testsuites> start tag, with extra cases counted.
  template <typename Add>
  void EmitDocumentStart(const Add& add, std::int64_t tests, std::int64_t errors) const;
  // Hands add the whole document of a session ended early (see EndedDocument); the message is
  // messageStart and messageEnd.
  template <typename Add>
  void EmitEnded(const Add& add, bool inCase, const char* messageStart, const char* messageEnd,
                 const char* type, const char* skippedMessage) const;
  // Appends a <testcase> with <skipped> and message for a case left unrun.
  void AppendSkipped(std::string& out, const Vorn::CaseName& name, const char* message);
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
  // The <testcase> elements, each with <skipped>, of the current run's selected cases, and where
  // each begins, one more for the end: made when a run starts, for a crash.
  std::string unrunCases_;
  std::vector<std::size_t> unrunStarts_;
  // How many cases of the current run started, and the index of the running one.
  std::size_t started_ = 0;
  std::size_t running_ = 0;
  // Whether a case runs that a crash would find in unrunCases_.
  bool crashReady_ = false;
};

}  // namespace vorn_console
