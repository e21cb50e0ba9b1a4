// Running the cases of a run line in helper processes at once, and replaying each in the walk.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <ConsolePlatform/Helpers.h>
#include <Vorn/BodyRunner.h>
#include <Vorn/TestListener.h>

namespace vorn_console {

// A pool of helper processes forked from the worker for one run line. They are forked in the run,
// as the first case they take starts, so that each holds the installed tree and what the cases
// before it left, as the worker does then; a run the pool does not deal forks none. The pool hears
// of a case's start before the listeners that time the case (register it before them), so that
// making the helpers is timed as no case's.
// Where nothing can be forked (Windows), each is the program started again at that moment, which
// loads and installs as the worker did and then serves as a forked helper does, over the same
// pipes and messages. As a
// listener the pool learns the cases the run selects and deals them to the helpers in chunks, the
// next chunk to the helper that is free; each helper runs its chunk as one run request and sends
// back, case by case, what the body wrote and how it ended. As the body runner of the worker's own
// run, which writes the banner, the cases' lines and logs, the summary and every event as a serial
// run does, the pool replays each case in the run's order once its helper has sent it. A case that
// no helper could give back (its helper ended, as in a crash, or it had subcases) runs in the
// worker when the run reaches it, as it would serially. Runs the pool did not deal, such as
// retries, run their bodies in the worker.
class WorkerPool : public Vorn::BodyRunner, public Vorn::TestListener {
 public:
  // Where helpers cannot be forked (Windows), each is this program started again with the
  // command line (UTF-8, the program's name first), and takes the cases up as a StartedHelper.
  WorkerPool(std::size_t helpers, std::vector<std::string> commandLine);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool() override;

  // Lets the next run make helpers when it is dealt. Returns whether it may: without them the run
  // runs serially.
  bool Start();
  // Ends the helpers.
  void Stop();

  void OnRunStart(const Vorn::RunStart& start) override;
  void OnRunEnd(const Vorn::RunSummary& summary) override;
  // Deals the run from the case that starts, when it is the first the helpers take.
  void OnCaseStart(const Vorn::CaseName& name) override;

  void RunBody(Vorn::TestCaseBase& testCase, const Vorn::CaseName& name,
               Vorn::TestContext& context) override;
  bool Took(std::uint64_t& ticks, std::chrono::nanoseconds& duration) override;

  // What a helper sent of one case.
  struct Sent;

 private:
  struct Helper;

  // Makes the helpers, sends them the run's names and deals them the cases from first on; the
  // worker ran those before it. Without helpers the rest of the run runs in the worker.
  void DealFrom(std::size_t first);
  // Deals the run from the next case to replay; without helpers the rest runs in the worker.
  void DealNext();
  // Makes the helpers and forks the first, which forks the others when the run is dealt (where
  // nothing can be forked, only makes them); in a forked helper it never returns. Returns whether
  // there are helpers.
  bool MakeHelpers();
  // Reads the run's names that the first helper, forked, found into names_; false when it sent
  // none or others than the run's count.
  bool TakeNames(Helper& helper);
  // Counts a case the worker ran while it measures the run's first cases, which took took; once
  // it measured enough, deals the rest or ends the helpers.
  void Sampled(std::chrono::nanoseconds took) noexcept;
  // Gives helper its next chunk of cases, if any are left.
  void Deal(Helper& helper);
  // Ends the helpers.
  void EndHelpers();
  // Marks helper ended: the worker runs the cases it did not send.
  void Lose(Helper& helper);
  // Takes in what the helpers sent, waiting up to timeoutMs (negative: no limit) for something.
  void Pump(int timeoutMs);
  // Takes in the messages that helper's inbox holds whole.
  void Take(Helper& helper);
  // Runs the loop of a helper with process's pipes: chunks in, cases out, to the end of its pipe.
  [[noreturn]] void Serve(const platform::HelperProcess& process);
  // Forks the helpers but the first, from the first.
  void Spawn();
  // Starts every helper as a new program; one that cannot be started is ended.
  void Launch();

  friend class StartedHelper;

  std::size_t count_;
  // How many helpers the run being dealt makes: count_, or where they start as new programs, as
  // many as its rest pays for.
  std::size_t making_ = 0;
  std::vector<std::string> commandLine_;
  // Whether the line's run may make helpers, and the helpers it made.
  bool started_ = false;
  std::vector<std::unique_ptr<Helper>> helpers_;
  // In a helper, the qualified names of the run's cases, in the run's order.
  std::vector<UTF16String> served_;
  // The run being dealt: how many cases it has, their names in the run's order (where helpers
  // are forked, known once it is dealt), what was sent of each, where the dealing and the replay
  // stand.
  bool active_ = false;
  std::size_t size_ = 0;
  std::vector<Vorn::CaseName> names_;
  std::vector<std::unique_ptr<Sent>> sent_;
  std::vector<unsigned char> state_;
  std::size_t dealt_ = 0;
  std::size_t replayed_ = 0;
  // While the worker measures the first cases of a long run, and what it measured.
  bool sampling_ = false;
  std::size_t sampled_ = 0;
  std::chrono::nanoseconds sampledTime_{0};
  // Set when the measures say to deal the rest: from the next case on.
  bool dealNext_ = false;
  // Set once the run is dealt until the next case's body comes, whose name must be the one the
  // helpers found at its place.
  bool checkFirst_ = false;
  // While a case that must run alone runs, no chunk is dealt.
  bool paused_ = false;
  // The times of the case just replayed, if it was.
  bool took_ = false;
  std::uint64_t ticks_ = 0;
  std::chrono::nanoseconds duration_{0};
};

// A helper that a pool started as this program again (Windows). Adopt takes the pipes that the
// environment names, if this process is such a helper; once the modules are loaded and their tests
// installed as in the test process, Serve runs the cases it is sent, as a forked helper does, to
// the end of its pipe, and ends the process.
class StartedHelper {
 public:
  bool Adopt();
  [[noreturn]] void Serve();

 private:
  platform::HelperProcess process_;
};

}  // namespace vorn_console
