// Allocation failures on demand: the global operator new of the test executable that links
// AllocationFaults.cpp counts the allocations of each thread and fails the one it is told to.
#pragma once

#include <cstddef>

namespace vorn_test {
namespace faults {

// Makes the k-th allocation of the calling thread from now on throw std::bad_alloc (1 is the next
// one), once; the allocations after it succeed again. 0 disarms.
void FailAt(std::size_t k);

// Tells whether the failure asked for by the last FailAt has happened.
bool Injected();

// Returns the blocks the calling thread has allocated and not freed, less the ones it has freed
// for other threads: unchanged across a piece of work that leaks nothing.
long long Live();

// Fails the k-th allocation of the calling thread for its lifetime, and disarms at its end.
class FailureAt {
 public:
  explicit FailureAt(std::size_t k) { FailAt(k); }
  FailureAt(const FailureAt&) = delete;
  FailureAt& operator=(const FailureAt&) = delete;
  ~FailureAt() { FailAt(0); }
};

}  // namespace faults
}  // namespace vorn_test
