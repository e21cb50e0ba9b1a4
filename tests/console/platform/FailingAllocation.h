// A switch that makes every allocation of the global operator new fail, for the tests that show
// some code needs no memory.
#pragma once

namespace host_test {

// While one exists, every allocation through the global operator new throws std::bad_alloc (the
// nothrow forms return null). Only for a test executable that links FailingAllocation.cpp, which
// replaces the global operators; not for use by more than one thread.
class AllocationsFail {
 public:
  AllocationsFail();
  AllocationsFail(const AllocationsFail&) = delete;
  AllocationsFail& operator=(const AllocationsFail&) = delete;
  ~AllocationsFail();

  // Returns how many allocations were refused since this switch was made.
  static long Refused();
};

}  // namespace host_test
