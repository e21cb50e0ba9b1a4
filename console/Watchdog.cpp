// The watchdog thread of an unsupervised session.
#include "Watchdog.h"

#include <utility>

namespace vorn_console {
namespace {

// How often the watchdog looks at the running case.
constexpr std::chrono::milliseconds kStep(50);

}  // namespace

Watchdog::Watchdog(std::chrono::seconds caseTimeout, std::chrono::seconds deadline, Expire expire)
    : caseTimeout_(caseTimeout), deadline_(deadline), expire_(std::move(expire)) {
  // Started in the body, when the other members are initialized, because Watch reads them from the
  // new thread.
  thread_ = std::thread(&Watchdog::Watch, this);
}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  stop_.notify_all();
  // Joined before the members go, with the lock released so that Watch can see stopping_ and
  // return.
  thread_.join();
}

void Watchdog::Starter::OnCaseStart(const Vorn::CaseName& name) {
  std::lock_guard<std::mutex> hold(watchdog_->lock_);
  watchdog_->running_.assign(name.qualifiedName);
  watchdog_->caseStart_ = std::chrono::steady_clock::now();
  watchdog_->inCase_ = true;
}

void Watchdog::OnCaseEnd(const Vorn::CaseResult&) {
  std::lock_guard<std::mutex> hold(lock_);
  // The name stays in running_; inCase_ alone tells whether it counts.
  inCase_ = false;
}

void Watchdog::Watch() {
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> hold(lock_);
  while (!stopping_) {
    // Waiting releases the lock, so the listeners can record cases; an early wakeup only brings an
    // extra look.
    stop_.wait_for(hold, kStep);
    if (stopping_) break;
    const auto now = std::chrono::steady_clock::now();
    const bool caseExpired =
        caseTimeout_.count() != 0 && inCase_ && now - caseStart_ >= caseTimeout_;
    const bool deadlinePassed = deadline_.count() != 0 && now - start >= deadline_;
    if (caseExpired || deadlinePassed) {
      // Called with the lock held, so OnCaseStart and OnCaseEnd block meanwhile. If both limits
      // passed, the case timeout is reported.
      expire_(inCase_ ? running_ : UTF16String(), !caseExpired);
      return;
    }
  }
}

}  // namespace vorn_console
