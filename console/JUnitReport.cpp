// Keeping the run events as a report model, and writing the model as JUnit XML.
#include "JUnitReport.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "XmlWriter.h"

namespace vorn_console {
namespace {

// The writer's buffer, and how many units of spooled output are read back at a time.
constexpr std::size_t kWriteBytes = 64 * 1024;
// Counted in char16_t units, so the buffer takes 16 KiB, not 8.
constexpr std::size_t kReadUnits = 8 * 1024;

// The time as ISO 8601 in UTC, without the zone: 2024-05-01T12:00:00.
UTF16String Timestamp(std::time_t time) {
  // The epoch text stays in place when gmtime returns null for a time it cannot represent, so a
  // suite still gets a well-formed timestamp.
  char text[32] = "1970-01-01T00:00:00";
  if (const std::tm* utc = std::gmtime(&time)) {
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", utc);
  }
  return tessil::utility::AsciiToUTF16(text);
}

// Hands the document to a file, with nothing that can fail or allocate.
class FileSink : public XmlSink {
 public:
  explicit FileSink(platform::CrashFile& file) : file_(&file) {}
  // No result is checked here; whether the document was written is learned from the file's End
  // once rendering is done.
  void Write(const char* data, std::size_t size) override { file_->Add(data, size); }

 private:
  platform::CrashFile* file_;
};

// Builds the entry for one failed execution, shared by AddCase for the first one and Retried for
// the further ones.
ReportProblem ProblemOf(bool failure, const UTF16String& message, const std::string& errorType,
                        const std::string& errorWhat, const UTF16String& log) {
  ReportProblem problem;
  problem.failure = failure;
  // The condition groups as (failure || errorWhat.empty()): a failed check keeps its message,
  // while an error shows errorWhat and falls back to message only when errorWhat is empty.
  problem.message = failure || errorWhat.empty() ? message : ReportText(errorWhat);
  problem.type = ReportText(errorType);
  problem.text = log;
  return problem;
}

}  // namespace

// Both crash buffers are allocated here because WriteCrashed may not allocate. Without a
// reportPath the capture gets an empty path instead of a bare ".output.tmp".
JUnitReport::JUnitReport(OutputTee* tee, const std::string& hostname, const std::string& reportPath)
    : tee_(tee),
      hostname_(ReportText(hostname)),
      capture_(reportPath.empty() ? std::string() : reportPath + ".output.tmp"),
      crashBytes_(new char[kWriteBytes]),
      crashUnits_(new char16_t[kReadUnits]) {}

JUnitReport::~JUnitReport() = default;

void JUnitReport::OnRunStart(const Vorn::RunStart& start) {
  ReportNames selected;
  start.VisitSelectedCases(selected);
  StartRun(start.Selection(), std::move(selected), start.ShuffleSeed());
}

void JUnitReport::StartRun(const UTF16String& selection, ReportNames selected,
                           std::optional<std::uint64_t> seed) {
  ReportSuite& suite = model_.suites.emplace_back();
  suite.name = selection;
  suite.timestamp = Timestamp(std::time(nullptr));
  suite.hostname = hostname_;
  // The seed a shuffled run drew its order from, so that --seed runs the same order again.
  if (seed) {
    suite.properties.push_back({tessil::utility::AsciiToUTF16("shuffle-seed"),
                                tessil::utility::AsciiToUTF16(std::to_string(*seed).c_str())});
  }
  // From here until EndRun or LineEnded, AddCase records into this last suite; while open_ is
  // false it drops what it is given.
  open_ = true;
  // Every selected case: the cases run take their names from here, and a crash names those it
  // leaves unrun.
  started_ = 0;
  inLeaves_ = false;
  suite.names = std::move(selected);
  suite.selected = suite.names.Size();
  suite.cases.reserve(suite.selected);
}

void JUnitReport::OnCaseStart(const Vorn::CaseName& name) {
  tee_->StartCapture(capture_);
  StartCase(name.qualifiedName);
}

void JUnitReport::StartCase() {
  // started_ is the index the next case will get. With 3 selected cases, running_ goes 0, 1, 2 and
  // crashReady_ is set for each; a fourth start gives running_ 3, which names no selected case, so
  // crashReady_ stays false.
  running_ = started_++;
  crashReady_ = open_ && running_ < model_.suites.back().selected;
}

// When the running case's leaf ended last and this name is that case or another leaf of it,
// running_ and started_ stay put; counting each leaf would shift every later case to the wrong
// selected name.
void JUnitReport::StartCase(std::u16string_view qualifiedName) {
  if (inLeaves_ && open_) {
    // The case's next leaf: the same selected case runs on.
    const std::u16string_view running = model_.suites.back().names.View(running_);
    if (qualifiedName == running || IsLeafOf(qualifiedName, running)) {
      crashReady_ = true;
      return;
    }
  }
  StartCase();
}

bool JUnitReport::WriteCrashed(const char* how, platform::CrashFile& file) const noexcept {
  // crashReady_ is tested first, so the file is not begun when no selected case is running.
  if (!crashReady_ || !file.Begin()) return false;
  FileSink sink(file);
  XmlWriter out(sink, crashBytes_.get(), kWriteBytes);
  const ReportCrash crash{how, running_};
  RenderJUnit(model_, capture_.Spool(), out, crashUnits_.get(), kReadUnits, &crash);
  return file.End();
}

void JUnitReport::OnCaseEnd(const Vorn::CaseResult& result) {
  OutputCapture* capture = tee_->StopCapture();
  ReportOutput output;
  // A null capture or one without output reaches AddCase as a null pointer, so the case gets no
  // entry in the suite's outputs.
  const bool wrote = capture != nullptr && capture->HasOutput();
  if (wrote) capture->Stop(output);
  AddCase(result, wrote ? &output : nullptr);
}

void JUnitReport::AddCase(const Vorn::CaseResult& result, ReportOutput* output) {
  // Cleared before the model is changed, so that WriteCrashed refuses while the suite's vectors
  // are being updated.
  crashReady_ = false;
  if (!open_) return;
  ReportSuite& suite = model_.suites.back();
  ReportCase& testCase = suite.cases.emplace_back();
  // The case is normally the one the run was expected to meet next.
  if (running_ < suite.selected && suite.names.Is(running_, result.name.qualifiedName)) {
    testCase.name = running_;
  } else {
    testCase.name = suite.names.Size();
    suite.names.Add(result.name);
  }
  inLeaves_ =
      running_ < suite.selected && IsLeafOf(result.name.qualifiedName, suite.names.View(running_));
  testCase.time = result.duration;
  if (result.outcome == Vorn::CaseOutcome::kSkipped) {
    testCase.status = ReportStatus::kSkipped;
    suite.DetailOf(testCase).skipped = result.message;
  } else if (result.outcome != Vorn::CaseOutcome::kPassed) {
    const bool failure = result.outcome == Vorn::CaseOutcome::kFailed;
    testCase.status = failure ? ReportStatus::kFailed : ReportStatus::kError;
    suite.DetailOf(testCase).problems.push_back(
        ProblemOf(failure, result.message, result.errorType, result.errorWhat, result.log));
  }
  if (output != nullptr) {
    // The index is taken before the push, so it is that of the output moved in on the next line.
    testCase.output = suite.outputs.size();
    suite.outputs.push_back(std::move(*output));
  }
}

void JUnitReport::OnRunEnd(const Vorn::RunSummary& summary) { EndRun(summary.unrun); }

void JUnitReport::EndRun(const std::vector<Vorn::CaseName>& unrun) {
  if (!open_) return;
  ReportSuite& suite = model_.suites.back();
  // Unrun cases are appended with names of their own, not matched to the selected indexes.
  for (const Vorn::CaseName& name : unrun) {
    ReportCase& testCase = suite.cases.emplace_back();
    testCase.name = suite.names.Size();
    suite.names.Add(name);
    testCase.status = ReportStatus::kSkipped;
    suite.DetailOf(testCase).skipped =
        tessil::utility::AsciiToUTF16("not run: an error ended the test sequence");
  }
  open_ = false;
}

void JUnitReport::ResumeRun(std::size_t at) {
  if (model_.suites.empty()) return;
  open_ = true;
  // The next StartCase or AddNextPassed takes this value as running_, so results go on in the same
  // suite with the selected names still lined up.
  started_ = at;
  inLeaves_ = false;
}

void JUnitReport::Retried(const UTF16String& qualifiedName,
                          const std::vector<CaseAttempt>& attempts, bool passed) {
  if (model_.suites.empty()) return;
  ReportSuite& suite = model_.suites.back();
  std::vector<ReportCase>& cases = suite.cases;
  // Cases already marked retried are passed over, so if a name failed twice in one suite, a second
  // call finds the second failure. Cases with kError never match.
  const auto found = std::find_if(cases.begin(), cases.end(), [&](const ReportCase& testCase) {
    return testCase.status == ReportStatus::kFailed && !testCase.retried &&
           suite.names.Is(testCase.name, qualifiedName);
  });
  if (found == cases.end()) return;
  found->retried = true;
  found->flaky = passed;
  // The first failure is already in problems from AddCase, so these land behind it in the order
  // they ran.
  for (const CaseAttempt& attempt : attempts) {
    const bool failure = attempt.outcome == Vorn::CaseOutcome::kFailed;
    suite.DetailOf(*found).problems.push_back(
        ProblemOf(failure, attempt.message, attempt.errorType, attempt.errorWhat, attempt.log));
  }
}

void JUnitReport::LineEnded() {
  crashReady_ = false;
  // Stops a capture left running by a case that never ended; its output is dropped. tee_ is null
  // when a supervisor feeds the report.
  if (tee_ != nullptr) tee_->StopCapture();
  open_ = false;
}

bool JUnitReport::Write(const std::string& path, std::string& error) const {
  return Render(path, nullptr, error);
}

bool JUnitReport::WriteEnded(const std::string& path, const std::string& message, const char* type,
                             const char16_t* skippedMessage, std::string& error) const {
  // The struct borrows message's characters, which is enough because Render finishes before this
  // call returns.
  const ReportCrash ended{message.c_str(), running_, "", type, skippedMessage};
  return Render(path, crashReady_ ? &ended : nullptr, error);
}

bool JUnitReport::Render(const std::string& path, const ReportCrash* ended,
                         std::string& error) const {
  // Buffers are made per call here, leaving crashBytes_ and crashUnits_ to WriteCrashed. A failed
  // Begin and a failed End both lead to the ErrorText below.
  platform::CrashFile file(path);
  if (file.Begin()) {
    FileSink sink(file);
    std::unique_ptr<char[]> bytes(new char[kWriteBytes]);
    std::unique_ptr<char16_t[]> units(new char16_t[kReadUnits]);
    XmlWriter out(sink, bytes.get(), kWriteBytes);
    RenderJUnit(model_, capture_.Spool(), out, units.get(), kReadUnits, ended);
    if (file.End()) return true;
  }
  error = file.ErrorText();
  return false;
}

}  // namespace vorn_console
