// Notices a run summary that reports failed tests in what the console writes.
#pragma once

#include <cstddef>
#include <cstdint>

#include <tessil/ConsoleOutputBuffer.h>

namespace vorn_console {

// Watches every flush of the console's buffer for a summary line "    N test(s) failed." with N
// above zero, without changing a byte of the output, and adds up the counts of the summaries'
// "    N test(s) were run." and "    N test(s) failed." lines. The buffer is not owned and must
// outlive the watcher.
class FailureWatcher {
 public:
  explicit FailureWatcher(tessil::console::ConsoleOutputBuffer& buffer);
  FailureWatcher(const FailureWatcher&) = delete;
  FailureWatcher& operator=(const FailureWatcher&) = delete;
  ~FailureWatcher();

  // Forgets what was seen so far.
  void Clear() { sawFailures_ = false; }

  // Tells whether a summary line reporting one or more failed tests went through since Clear.
  bool SawFailures() const { return sawFailures_; }

  // Returns the sum of the summaries' run counts since the watcher was made; Clear keeps it.
  std::uint64_t RunTotal() const { return runTotal_; }

  // Returns the sum of the summaries' failed counts since the watcher was made; Clear keeps it.
  std::uint64_t FailedTotal() const { return failedTotal_; }

  // Looks through the UTF-8 bytes of one flush.
  void Watch(const char* bytes, std::size_t size);

 private:
  static void Observe(void* watcher, const char* bytes, std::size_t size);

  tessil::console::ConsoleOutputBuffer* buffer_;
  bool sawFailures_ = false;
  std::uint64_t runTotal_ = 0;
  std::uint64_t failedTotal_ = 0;
  // Whether the next flush starts a line.
  bool atLineStart_ = true;
};

}  // namespace vorn_console
