// The channel through which a worker tells its supervisor about the session it runs: a block of
// shared memory with the case in progress, the session's end, a crash, and a ring of report events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <Vorn/TestListener.h>
#include <tessil/UTF16String.h>

#include "JUnitReport.h"
#include "OutputCapture.h"
#include "OutputTee.h"
#include "SessionReport.h"

namespace vorn_console {

// The size of the shared block: the fixed fields, then the ring. Pages no event reaches are
// never touched, so the block costs only what is used.
constexpr std::size_t kRunChannelSize = std::size_t(1) << 22;

// The fixed fields of the shared block.
struct RunChannelBlock;

// The counts of a session's runs, as the worker sends them at its end.
struct SessionCounts {
  std::uint64_t run = 0;
  std::uint64_t failed = 0;
  bool modulesLoaded = true;
};

// Where a session stands when a run starts: the run of a console line, and what the session's
// runs before it made of the status and the counts. A worker notes it before every run, so that a
// new worker can take the session up where one that ended left it.
struct RunPosition {
  // The index of the line among the session's lines (those it skipped and those it ran, from 0).
  std::uint64_t line = 0;
  // Which of the line's runs (--repeat), from 0.
  std::uint64_t time = 0;
  // How many runs of the session drew a shuffled order before it, and the session's seed.
  std::uint64_t shuffledRuns = 0;
  std::optional<std::uint64_t> seed;
  // The session's status and counts before the run.
  int status = 0;
  SessionCounts counts;
};
// Ends a fork that a case made and that came back into the session from the case named
// qualifiedName: it must not run the rest of the session, write its output again or report
// anything. Says so on standard error.
[[noreturn]] void EndReturnedFork(const UTF16String& qualifiedName);

// The worker's end of the channel, over a block it shares with the supervisor (not owned; it
// outlives the writer). As a run listener it writes the name of each case before its body runs
// and counts the cases that ended: plain stores to shared memory, no system call. MakeReport gives
// the session a report whose events go through the ring, for the supervisor's JUnit report.
class RunChannelWriter : public Vorn::TestListener {
 public:
  RunChannelWriter(void* block, std::size_t size);
  RunChannelWriter(const RunChannelWriter&) = delete;
  RunChannelWriter& operator=(const RunChannelWriter&) = delete;
  ~RunChannelWriter() override;

  void OnCaseStart(const Vorn::CaseName& name) override;
  void OnCaseEnd(const Vorn::CaseResult& result) override;

  // Returns a report that sends its events, with what the cases write taken from tee, to the
  // supervisor. The tee is not owned and outlives the report.
  std::unique_ptr<SessionReport> MakeReport(OutputTee& tee);

  // Tells the supervisor that the session ended with status, having run counts.
  void SessionEnded(int status, const SessionCounts& counts);

  // Tells the supervisor where the session stands as a run starts: plain stores, no event.
  void NoteRun(const RunPosition& position);

  // Takes what the supervisor left in the block for this worker before it started it (see
  // RunChannelReader::Leave); false when it left nothing. Call it before anything is sent.
  bool TakeLeft(std::string& bytes);

  // Tells the supervisor how the process crashed; safe in a crash callback. A fork of the worker
  // tells nothing.
  void NoteCrash(const char* how) noexcept;

  // Writes an encoded event to the ring, waiting while the ring is full.
  void Send(const std::string& event);
  void Send(const char* data, std::size_t size);
  // The same for a small event of a size known here (defined where it is used).
  template <std::size_t N>
  void SendSmall(const char (&event)[N]);

  // Tells whether this process is a fork of the worker, which the channel ignores.
  static bool InFork();

 private:
  RunChannelBlock* block_;
  char* ring_;
  std::uint64_t capacity_;
  std::uint64_t written_ = 0;
  std::uint64_t started_ = 0;
};

// The supervisor's end of the channel, over the block it made before the worker started (not
// owned; it outlives the reader).
class RunChannelReader {
 public:
  RunChannelReader(void* block, std::size_t size);

  // Hands the report events that arrived since the last call to report, which may be null.
  void Drain(JUnitReport* report);

  // Returns how many cases started; tells whether one is in progress, and its qualified name.
  std::uint64_t Started() const;
  bool InCase() const;
  UTF16String Running() const;

  // Tells whether the worker said its session ended, with the status and counts it sent.
  bool SessionEnded(int& status, SessionCounts& counts) const;

  // Tells whether the worker said it crashed, and how.
  bool Crashed(std::string& how) const;

  // Returns where the worker's session stood when its last run started.
  RunPosition Position() const;

  // Leaves bytes in the block for the worker that is to start with it, before it starts; false
  // when they do not fit.
  bool Leave(const std::string& bytes);

 private:
  // Takes in count bytes of the ring at data, applying each whole event to report.
  void Take(const char* data, std::size_t count, JUnitReport& report);
  // Applies the whole events at the start of count bytes at data; returns the bytes they took.
  std::size_t ApplyEvents(const char* data, std::size_t count, JUnitReport& report);
  void Apply(const char* data, std::size_t size, JUnitReport& report);

  RunChannelBlock* block_;
  const char* ring_;
  std::uint64_t capacity_;
  std::uint64_t read_ = 0;
  std::string pending_;
};

}  // namespace vorn_console
