// Running console lines against the host's command registry.
#include "ConsoleSession.h"

#include <algorithm>
#include <functional>
#include <istream>
#include <ostream>

#include <ConsolePlatform/Files.h>
#include <ConsolePlatform/Terminal.h>
#include <Vorn/ExceptionDescription.h>
#include <Vorn/TestDriver.h>
#include <tessil/Console.h>
#include <tessil/UTF16String.h>

#include "CaseList.h"
#include "ConsoleLine.h"
#include "EscapedText.h"
#include "Resume.h"
#include "RunChannel.h"
#include "SelectionFilter.h"

namespace vorn_console {
namespace {

// The command that --repeat runs more than once.
const char kRunCommand[] = "test.run";

}  // namespace

void ReserveStandardStreams(std::ostream& errors) {
  if (platform::ReserveStandardStreams().output) {
    errors << "vorn-console: standard output is closed; the commands' output is lost" << std::endl;
  }
}

ConsoleSession::ConsoleSession(int outputFd, std::ostream& errors, const SessionOptions& options)
    : options_(options),
      buffer_(outputFd),
      // A worker that keeps going also reports to its supervisor, which must know how far a run
      // came when the worker ends in it.
      tee_(options.junitPath.empty() && !(options.channel != nullptr && options.results.keepGoing)
               ? nullptr
               : new OutputTee(buffer_)),
      target_(tee_ ? static_cast<std::basic_streambuf<char16_t>*>(tee_.get()) : &buffer_),
      out_(target_),
      pristine_(nullptr),
      errors_(errors),
      results_(errors, options.results) {
  out_.imbue(tessil::UTF16Locale());
  pristine_.imbue(tessil::UTF16Locale());
  Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
  if (options.jobs > 1) {
    // First: it makes its helpers as a case starts, before the channel, the report and a watchdog
    // hear of it, so that no case is timed with them.
    pool_.reset(new WorkerPool(options.jobs, options.commandLine));
    driver->AddListener(pool_.get());
    driver->SetBodyRunner(pool_.get());
  }
  driver->AddListener(&results_);
  if (options.channel != nullptr) driver->AddListener(options.channel);
  if (tee_ && options.channel != nullptr) {
    report_ = options.channel->MakeReport(*tee_);
  } else if (tee_) {
    junit_ = new JUnitReport(tee_.get(), platform::HostName(), options.junitPath);
    report_.reset(junit_);
  }
  if (report_) driver->AddListener(report_.get());
  if (options.guardCrashes) {
    crash_.reset(new CrashReport(buffer_, junit_, options.junitPath, options.channel));
    driver->AddListener(crash_.get());
  }
  if (options.resume != nullptr) {
    // What the runs of the workers before this one made of the session.
    const RunPosition& position = options.resume->position;
    Raise(static_cast<ExitStatus>(position.status));
    results_.AddTotals(position.counts.run, position.counts.failed);
  }
}

ConsoleSession::~ConsoleSession() {
  Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
  if (pool_) {
    driver->SetBodyRunner(nullptr);
    driver->RemoveListener(pool_.get());
  }
  driver->RemoveListener(crash_.get());
  crash_.reset();
  driver->RemoveListener(report_.get());
  driver->RemoveListener(options_.channel);
  driver->RemoveListener(&results_);
  ResetStream();
  out_.flush();
}

void ConsoleSession::Raise(ExitStatus status) { status_ = WorseStatus(status_, status); }

void ConsoleSession::ResetStream() {
  // rdbuf also clears the state; copyfmt brings flags, fill, precision, width, locale, tie and
  // the exception mask, and drops whatever a command registered on the stream.
  out_.rdbuf(target_);
  out_.exceptions(std::ios_base::goodbit);
  out_.copyfmt(pristine_);
  out_.clear();
}

void ConsoleSession::Finish() {
  if (!junit_) return;
  std::string error;
  if (!junit_->Write(options_.junitPath, error)) {
    errors_ << "vorn-console: cannot write the JUnit report " << EscapedText(error) << std::endl;
    Raise(kExitError);
  }
}

void ConsoleSession::Abandon(const std::string& message, const char* type,
                             const char16_t* skippedMessage) {
  buffer_.WritePendingAfterCrash();
  if (!junit_) return;
  std::string error;
  if (!junit_->WriteEnded(options_.junitPath, message, type, skippedMessage, error)) {
    errors_ << "vorn-console: cannot write the JUnit report " << EscapedText(error) << std::endl;
  }
}

bool ConsoleSession::RunLine(const std::string& line) {
  const std::uint64_t number = lines_++;
  // The lines an earlier worker of the session ran already.
  if (options_.resume != nullptr && number < options_.resume->position.line) return true;
  ConsoleLine parts;
  if (!SplitConsoleLine(line, parts)) {
    errors_ << "vorn-console: the line is not valid UTF-8: " << EscapedText(line) << std::endl;
    if (!forgiving_) Raise(kExitError);
    return true;
  }
  const std::string& name = parts.name;
  if (name.empty()) return true;
  ResetStream();
  if (name == "exit" || name == "quit") return false;
  if (name == "help") {
    Help();
    EndOutput(name, false);
    return true;
  }
  if (tessil::console::CommandRegistry::Find(parts.wideName) == nullptr) {
    errors_ << "vorn-console: unknown command '" << EscapedText(name) << "' (try 'help')"
            << std::endl;
    if (!forgiving_) Raise(kExitError);
    return true;
  }

  if (forgiving_) {
    status_ = kExitOk;
    results_.ResetStatus();
  }
  RunTimes(number, name == kRunCommand ? options_.repeat : 1, name, [&parts, this] {
    tessil::console::CommandRegistry::Invoke(parts.wideName, parts.wideArguments, out_);
  });
  return true;
}

void ConsoleSession::RunTimes(std::uint64_t line, std::size_t times, const std::string& name,
                              const std::function<void()>& command) {
  const bool run = name == kRunCommand;
  std::size_t time = 0;
  if (run && options_.resume != nullptr && options_.resume->position.line == line) {
    // The run the worker before this one ended in: finished here, then the line's later runs.
    const ResumePoint& resume = *options_.resume;
    time = static_cast<std::size_t>(resume.position.time);
    shuffledRuns_ = resume.position.shuffledRuns;
    Vorn::TestDriver::Instance()->ResumeNextRun(resume.run);
  }
  for (; time < times && !(stop_ && stop_()); ++time) {
    if (run) {
      if (options_.channel != nullptr) {
        const RunCounts counts = Counts();
        options_.channel->NoteRun({line, time, shuffledRuns_, options_.shuffleSeed, Status(),
                                   SessionCounts{counts.run, counts.failed, true}});
      }
      NextShuffle();
    }
    Invoke(name, command);
  }
}

void ConsoleSession::NextShuffle() {
  if (options_.shuffleSeed) {
    Vorn::TestDriver::Instance()->SetShuffle(*options_.shuffleSeed + shuffledRuns_++);
  }
}

void ConsoleSession::RunCases(const std::vector<std::string>& qualifiedNames) {
  std::vector<UTF16String> names;
  for (const std::string& name : qualifiedNames) {
    names.emplace_back();
    tessil::utility::UTF8ToUTF16(name, names.back());
  }
  // A name of no test is said once, before the run, and counts as a line that matched nothing;
  // a worker that takes the run up has it said and counted already.
  if (options_.resume == nullptr) CheckNames(qualifiedNames, names);
  RunTimes(lines_++, options_.repeat, kRunCommand, [&names, this] {
    Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
    driver->Context().SetTraceOut(out_);
    driver->RunCases(names);
  });
}

void ConsoleSession::CheckNames(const std::vector<std::string>& qualifiedNames,
                                const std::vector<UTF16String>& names) {
  std::vector<Vorn::CaseInfo> found;
  Call("--run-case",
       [&found, &names] { found = Vorn::TestDriver::Instance()->EnumerateCases(names); });
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool known = std::any_of(found.begin(), found.end(), [&](const Vorn::CaseInfo& info) {
      return info.name.qualifiedName == names[i];
    });
    if (known) continue;
    errors_ << "vorn-console: no test is named " << EscapedText(qualifiedNames[i]) << std::endl;
    if (!options_.results.allowEmpty) Raise(kExitNoTestMatched);
  }
}

void ConsoleSession::ListCases(const std::string& path) {
  UTF16String widePath;
  tessil::utility::UTF8ToUTF16(path, widePath);
  ResetStream();
  const bool threw = !Call("--list-cases", [&widePath, this] {
    out_ << CaseListJson(Vorn::TestDriver::Instance()->EnumerateCases(widePath));
  });
  EndOutput("--list-cases", threw);
}

void ConsoleSession::Invoke(const std::string& name, const std::function<void()>& command) {
  // The line's run may fork helpers; they end with it, and the retries run here.
  const bool pooled = pool_ && name == kRunCommand && pool_->Start();
  const bool threw = !Call(name, command);
  if (pooled) pool_->Stop();
  results_.LineEnded();
  if (report_) report_->LineEnded();
  EndOutput(name, threw);
  if (options_.retry != 0 && !threw) RetryFailures();
}

bool ConsoleSession::Call(const std::string& name, const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (...) {
    const Vorn::ExceptionDescription thrown = Vorn::DescribeCurrentException();
    errors_ << "vorn-console: '" << EscapedText(name) << "' failed";
    if (thrown.kind == Vorn::ErrorKind::kOther) {
      errors_ << " with an unknown error" << std::endl;
    } else {
      errors_ << ": " << EscapedText(thrown.what) << std::endl;
    }
  }
  Raise(kExitError);
  return false;
}

void ConsoleSession::RetryFailures() {
  for (const Vorn::CaseName& name : results_.TakeRetries()) {
    std::vector<CaseAttempt> failed;
    bool passed = false;
    while (!passed && failed.size() < options_.retry && !(stop_ && stop_())) {
      const std::vector<CaseAttempt> attempts = RunAlone(name.qualifiedName);
      // A run that could not be made, or that found the case no more, ends the retries.
      if (attempts.empty()) break;
      passed = std::all_of(attempts.begin(), attempts.end(), [](const CaseAttempt& attempt) {
        return attempt.outcome == Vorn::CaseOutcome::kPassed;
      });
      if (!passed) failed.push_back(attempts.back());
    }
    results_.Settle(name, failed.size() + 1, passed);
    if (report_) report_->Retried(name.qualifiedName, failed, passed);
  }
}

std::vector<CaseAttempt> ConsoleSession::RunAlone(const UTF16String& qualifiedName) {
  // The run has a block of its own in the output; its events go to a recorder, the lines of its
  // failed checks and the crash report only, and the case runs whatever the run options' filter
  // takes.
  AttemptRecorder recorder;
  FailedCheckLines checkLines(results_);
  const bool threw = !Call(kRunCommand, [&] {
    Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
    driver->Context().SetTraceOut(out_);
    // A supervisor still learns which case runs, so that it can name one that hangs or ends.
    std::vector<Vorn::TestListener*> listeners{&recorder, &checkLines};
    if (crash_) listeners.push_back(crash_.get());
    if (options_.channel != nullptr) listeners.push_back(options_.channel);
    driver->RunCases({qualifiedName}, listeners);
  });
  EndOutput(kRunCommand, threw);
  return threw ? std::vector<CaseAttempt>() : recorder.Attempts();
}

void ConsoleSession::EndOutput(const std::string& name, bool threw) {
  const bool leftBad = !out_.good();
  // What the command left in the buffer still goes out, through a stream as good as new; the
  // next line's writes are judged on their own.
  ResetStream();
  out_.flush();
  if (buffer_.WriteFailed()) {
    errors_ << "vorn-console: cannot write to standard output" << std::endl;
    Raise(kExitError);
    buffer_.ClearWriteFailure();
  } else if (leftBad && !threw) {
    errors_ << "vorn-console: '" << name
            << "' left the output stream in a failed state; what it wrote after that was lost"
            << std::endl;
    Raise(kExitError);
  }
}

void ConsoleSession::RunLines(std::istream& input, const std::string& prompt) {
  std::string line;
  while (true) {
    if (!prompt.empty()) errors_ << prompt << std::flush;
    if (!std::getline(input, line)) break;
    if (!RunLine(line)) break;
  }
  if (!prompt.empty() && !input) errors_ << std::endl;
}

void ConsoleSession::Help() {
  for (const auto& entry : tessil::console::CommandRegistry::Commands()) {
    out_ << entry.usage << std::endl;
  }
  out_ << u"help - lists the commands and what they do." << std::endl;
  out_ << u"exit, quit - ends the session." << std::endl;
}

}  // namespace vorn_console
