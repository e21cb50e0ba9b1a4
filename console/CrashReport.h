// What the console says when a test case crashes the process.
#pragma once

#include <memory>
#include <string>

#include <ConsolePlatform/ConsoleOutputBuffer.h>
#include <ConsolePlatform/CrashGuard.h>
#include <Vorn/TestListener.h>
#include <tessil/UTF16String.h>

#include "JUnitReport.h"

namespace vorn_console {

class RunChannelWriter;

// Guards the process against crashes for its lifetime. When one comes, it writes out what the
// output buffer still holds, says on standard error which case crashed and how ("vorn-console:
// root.Crash.Segv crashed: SIGSEGV (segmentation fault)"), writes the JUnit report with that case
// as an error and the run's cases after it as skipped, if there is a report, and leaves the process
// to die of the crash. What it writes in the crash is ready before each case starts; the crash
// only encodes and writes it. In a worker, the channel tells the supervisor how the process
// crashed, and the supervisor writes the report. The buffer, the report, the path and the channel
// are not owned and outlive the object; the report and the channel may be null. It also lets the
// flush that ends a case's block wait for the next flush, so that a passing case costs one write,
// and writes out what waits before the next case's body runs.
class CrashReport : public Vorn::TestListener {
 public:
  CrashReport(platform::ConsoleOutputBuffer& output, const JUnitReport* junit,
              const std::string& junitPath, RunChannelWriter* channel);
  CrashReport(const CrashReport&) = delete;
  CrashReport& operator=(const CrashReport&) = delete;
  ~CrashReport() override;

  void OnCaseStart(const Vorn::CaseName& name) override;
  void OnCaseEnd(const Vorn::CaseResult& result) override;

 private:
  static void OnCrash(const char* how, void* data) noexcept;

  platform::ConsoleOutputBuffer* output_;
  const JUnitReport* junit_;
  RunChannelWriter* channel_;
  std::unique_ptr<platform::CrashFile> file_;
  // The qualified name of the running case, as the run's events hold it until the case ends;
  // null between cases.
  const UTF16String* running_ = nullptr;
  // Made last and undone first, so that a crash never finds the rest half made.
  platform::CrashGuard guard_;
};

}  // namespace vorn_console
