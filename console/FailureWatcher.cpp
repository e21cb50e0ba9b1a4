// Watching the console's output for a summary with failed tests.
#include "FailureWatcher.h"

#include <cstring>

namespace vorn_console {
namespace {

constexpr char kIndent[] = "    ";
constexpr std::size_t kIndentSize = sizeof kIndent - 1;
constexpr char kBefore[] = " test";  // what stands between the count and "(s) failed."
constexpr std::size_t kBeforeSize = sizeof kBefore - 1;
constexpr char kAfter[] = "(s) failed.\n";
constexpr std::size_t kAfterSize = sizeof kAfter - 1;

// Tells whether [line, countEnd) is the indent and a count above zero.
bool IsIndentedNonZeroCount(const char* line, const char* countEnd) {
  if (countEnd - line <= static_cast<std::ptrdiff_t>(kIndentSize)) return false;
  if (std::memcmp(line, kIndent, kIndentSize) != 0) return false;
  bool nonZero = false;
  for (const char* p = line + kIndentSize; p != countEnd; ++p) {
    if (*p < '0' || *p > '9') return false;
    if (*p != '0') nonZero = true;
  }
  return nonZero;
}

}  // namespace

FailureWatcher::FailureWatcher(tessil::console::ConsoleOutputBuffer& buffer) : buffer_(&buffer) {
  buffer_->SetFlushObserver(&FailureWatcher::Observe, this);
}

FailureWatcher::~FailureWatcher() { buffer_->SetFlushObserver(nullptr, nullptr); }

void FailureWatcher::Observe(void* watcher, const char* bytes, std::size_t size) noexcept {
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
    if (static_cast<std::size_t>(end - p) < kAfterSize || std::memcmp(p, kAfter, kAfterSize) != 0 ||
        p - bytes < static_cast<std::ptrdiff_t>(kBeforeSize) ||
        std::memcmp(p - kBeforeSize, kBefore, kBeforeSize) != 0) {
      continue;
    }
    const char* countEnd = p - kBeforeSize;
    const char* line = countEnd;
    while (line != bytes && line[-1] != '\n') --line;
    // A line begun in an earlier write is not a summary line the framework wrote.
    if (line == bytes && !atLineStart_) continue;
    if (IsIndentedNonZeroCount(line, countEnd)) sawFailures_ = true;
  }
  atLineStart_ = end[-1] == '\n';
}

}  // namespace vorn_console
