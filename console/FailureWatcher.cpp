// Watching the console's output for a summary with failed tests.
#include "FailureWatcher.h"

#include <cstring>

namespace vorn_console {
namespace {

constexpr char kIndent[] = "    ";
constexpr std::size_t kIndentSize = sizeof kIndent - 1;
constexpr char kBefore[] = " test";  // what stands between the count and "(s) failed."
constexpr std::size_t kBeforeSize = sizeof kBefore - 1;
constexpr char kFailed[] = "(s) failed.\n";
constexpr std::size_t kFailedSize = sizeof kFailed - 1;
constexpr char kRun[] = "(s) were run.\n";
constexpr std::size_t kRunSize = sizeof kRun - 1;

// Tells whether the size bytes at p are text.
bool StartsWith(const char* p, const char* end, const char* text, std::size_t size) {
  return static_cast<std::size_t>(end - p) >= size && std::memcmp(p, text, size) == 0;
}

// Reads [line, countEnd) as the indent and a decimal count; returns false when it is not.
bool ReadIndentedCount(const char* line, const char* countEnd, std::uint64_t& count) {
  if (countEnd - line <= static_cast<std::ptrdiff_t>(kIndentSize)) return false;
  if (std::memcmp(line, kIndent, kIndentSize) != 0) return false;
  count = 0;
  for (const char* p = line + kIndentSize; p != countEnd; ++p) {
    if (*p < '0' || *p > '9') return false;
    count = count * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  return true;
}

}  // namespace

FailureWatcher::FailureWatcher(tessil::console::ConsoleOutputBuffer& buffer) : buffer_(&buffer) {
  buffer_->SetFlushObserver(&FailureWatcher::Observe, this);
}

FailureWatcher::~FailureWatcher() { buffer_->SetFlushObserver(nullptr, nullptr); }

void FailureWatcher::Observe(void* watcher, const char* bytes, std::size_t size) {
  static_cast<FailureWatcher*>(watcher)->Watch(bytes, size);
}

void FailureWatcher::Watch(const char* bytes, std::size_t size) {
  if (size == 0) return;
  const char* const end = bytes + size;
  // "(" is rare in the output, so the search jumps from one to the next.
  for (const char* p = bytes;
       (p = static_cast<const char*>(std::memchr(p, '(', static_cast<std::size_t>(end - p)))) !=
       nullptr;
       ++p) {
    const bool failed = StartsWith(p, end, kFailed, kFailedSize);
    if ((!failed && !StartsWith(p, end, kRun, kRunSize)) ||
        p - bytes < static_cast<std::ptrdiff_t>(kBeforeSize) ||
        std::memcmp(p - kBeforeSize, kBefore, kBeforeSize) != 0) {
      continue;
    }
    const char* countEnd = p - kBeforeSize;
    const char* line = countEnd;
    while (line != bytes && line[-1] != '\n') --line;
    // A line begun in an earlier flush is not a summary line the framework wrote.
    if (line == bytes && !atLineStart_) continue;
    std::uint64_t count = 0;
    if (!ReadIndentedCount(line, countEnd, count)) continue;
    if (failed) {
      failedTotal_ += count;
      if (count > 0) sawFailures_ = true;
    } else {
      runTotal_ += count;
    }
  }
  atLineStart_ = end[-1] == '\n';
}

}  // namespace vorn_console
