// The in-process timeout of a session that runs without a supervisor.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <Vorn/TestListener.h>
#include <tessil/UTF16String.h>

namespace vorn_console {

// Watches the cases of every run from a thread of its own: when one runs longer than the case
// timeout, or the session longer than the deadline (zero: no limit), calls expire once, on that
// thread, with the case's qualified name (empty outside a case) and whether the deadline passed;
// expire must end the process. While expire runs, the session's other listeners hold still: a case
// is watched from the moment they all heard of its start (register Starts() after them) until the
// moment any hears of its end (register the watchdog itself before them).
class Watchdog : public Vorn::TestListener {
 public:
  using Expire = std::function<void(const UTF16String& running, bool deadline)>;

  Watchdog(std::chrono::seconds caseTimeout, std::chrono::seconds deadline, Expire expire);
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog() override;

  void OnCaseEnd(const Vorn::CaseResult& result) override;

  // Returns the listener that starts watching a case.
  Vorn::TestListener* Starts() { return &starts_; }

 private:
  class Starter : public Vorn::TestListener {
   public:
    explicit Starter(Watchdog& watchdog) : watchdog_(&watchdog) {}
    void OnCaseStart(const Vorn::CaseName& name) override;

   private:
    Watchdog* watchdog_;
  };

  void Watch();

  std::chrono::seconds caseTimeout_;
  std::chrono::seconds deadline_;
  Expire expire_;
  std::mutex lock_;
  std::condition_variable stop_;
  bool stopping_ = false;
  bool inCase_ = false;
  std::chrono::steady_clock::time_point caseStart_;
  UTF16String running_;
  Starter starts_{*this};
  std::thread thread_;
};

}  // namespace vorn_console
