// The session's results as one JUnit XML document.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <ConsolePlatform/CrashGuard.h>
#include <Vorn/TestListener.h>

#include "CaseAttempt.h"
#include "OutputCapture.h"
#include "OutputTee.h"
#include "ReportModel.h"
#include "SessionReport.h"

namespace vorn_console {

// Listens to every run of the session and keeps its results in a ReportModel: for each run line
// one suite, with a case for each case run, its failure or error (and the further executions of
// a failed case, see Retried) and what it wrote to the output (taken from the tee), and a
// skipped case for each selected case a termination left unrun. The document is rendered from
// the model once, by Write. The tee is not owned and outlives the report.
//
// While a case runs, the report can also write the document as it would be if that case crashed:
// the case with an <error> and the run's cases after it as skipped, in a crash callback.
//
// A supervisor, which hears the events from its worker, feeds the report through StartRun,
// StartCase, AddCase and EndRun instead of the listener calls, with no tee.
class JUnitReport : public SessionReport {
 public:
  // Takes what the cases write from tee (none where the events come through the Start and Add
  // calls); names the machine hostname in every suite. Output too long to keep in memory goes to a
  // temporary file beside the report at reportPath.
  JUnitReport(OutputTee* tee, const std::string& hostname, const std::string& reportPath);
  ~JUnitReport() override;

  void OnRunStart(const Vorn::RunStart& start) override;
  void OnCaseStart(const Vorn::CaseName& name) override;
  void OnCaseEnd(const Vorn::CaseResult& result) override;
  void OnRunEnd(const Vorn::RunSummary& summary) override;

  // A run with selection and its selected cases starts (shuffled by seed, if one is given); a
  // case of it starts; a case ended, having written output (null: nothing); the run ended, leaving
  // unrun the cases named.
  void StartRun(const UTF16String& selection, ReportNames selected,
                std::optional<std::uint64_t> seed);
  void StartCase();
  // A case starts, told by its qualified name or, where only its end is known, by the name of the
  // leaf that ended: a further leaf of the case whose leaf ended last is still that case.
  void StartCase(std::u16string_view qualifiedName);
  void AddCase(const Vorn::CaseResult& result, ReportOutput* output);
  // The case the run was expected to meet next passed in time, writing nothing.
  void AddPassed(std::chrono::nanoseconds time) {
    crashReady_ = false;
    inLeaves_ = false;
    if (!open_) return;
    ReportSuite& suite = model_.suites.back();
    if (running_ >= suite.selected) return;
    ReportCase& testCase = suite.cases.emplace_back();
    testCase.name = running_;
    testCase.time = time;
  }
  // StartCase and AddPassed at once: the common event from a worker.
  void AddNextPassed(std::chrono::nanoseconds time) {
    running_ = started_++;
    AddPassed(time);
  }
  void EndRun(const std::vector<Vorn::CaseName>& unrun);
  // The run that a worker which ended left open goes on in another one, whose first case is the
  // selected case at.
  void ResumeRun(std::size_t at);

  // Ends a console line: a run that did not end keeps the cases it ran.
  void LineEnded() override;

  // Adds to the last line's case qualifiedName, which failed by a check, the further executions
  // that failed, each after the one before. When the case then passed, every failure of it becomes
  // a <flakyFailure> (<flakyError>), and it no longer counts as failed; otherwise they follow its
  // <failure> as <rerunFailure> (<rerunError>).
  void Retried(const UTF16String& qualifiedName, const std::vector<CaseAttempt>& attempts,
               bool passed) override;

  // Returns the results kept so far.
  const ReportModel& Model() const { return model_; }

  // Writes the document whole to the file at the UTF-8 path (a reader sees the old file or the
  // new one); on failure returns false and sets error to the path and the system's message.
  bool Write(const std::string& path, std::string& error) const;

  // Writes the document of a session that ended early as Write does: while a case runs, the case
  // with an <error> of type whose message is message, and the run's cases after it skipped with
  // skippedMessage.
  bool WriteEnded(const std::string& path, const std::string& message, const char* type,
                  const char16_t* skippedMessage, std::string& error) const;

  // While a case runs (between its OnCaseStart and OnCaseEnd), writes file whole with the
  // document as it would be if that case crashed as how tells, and returns whether it was
  // written; otherwise returns false. Builds nothing and allocates nothing: safe in a crash
  // callback.
  bool WriteCrashed(const char* how, platform::CrashFile& file) const noexcept;

 private:
  // Writes the document whole to path, with the ended case and the run's unrun cases, if any.
  bool Render(const std::string& path, const ReportCrash* ended, std::string& error) const;

  OutputTee* tee_;
  UTF16String hostname_;
  ReportModel model_;
  OutputCapture capture_;
  bool open_ = false;
  // How many cases of the current run started, and the index of the running one among the
  // run's selected cases.
  std::size_t started_ = 0;
  std::size_t running_ = 0;
  // Whether a case runs that a crash would find among the selected cases.
  bool crashReady_ = false;
  // Whether the last case that ended was a leaf of the running case, which may start again.
  bool inLeaves_ = false;
  // The crash callback's buffers, made in advance.
  std::unique_ptr<char[]> crashBytes_;
  std::unique_ptr<char16_t[]> crashUnits_;
};

}  // namespace vorn_console
