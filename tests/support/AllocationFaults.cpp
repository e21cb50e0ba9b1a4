// The replacement of the global operator new and delete behind AllocationFaults.h.
#include "AllocationFaults.h"

#include <cstdlib>
#include <new>

namespace {

// Plain thread-local values, so that reading them never allocates.
thread_local std::size_t countdown = 0;
thread_local bool injected = false;
// Signed, because a thread that frees blocks allocated by another one can go below zero.
thread_local long long live = 0;

void* Allocate(std::size_t size) {
  // At 0 the first test stops the decrement, so one arming fails one allocation: after FailAt(2)
  // the next call passes (2 to 1) and the one after it throws (1 to 0).
  if (countdown != 0 && --countdown == 0) {
    injected = true;
    throw std::bad_alloc();
  }
  // malloc may answer a request for 0 bytes with null, which the next line would take for
  // exhausted memory.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  // Counted only once the block exists, so a failed allocation leaves the count alone.
  ++live;
  return block;
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void Release(void* block) noexcept {
  // Deleting null is legal and frees nothing, so it must not lower the count.
  if (block == nullptr) return;
  --live;
  std::free(block);
}

}  // namespace

namespace vorn_test {
namespace faults {

void FailAt(std::size_t k) {
  countdown = k;
  injected = false;
}

bool Injected() { return injected; }

long long Live() { return live; }

}  // namespace faults
}  // namespace vorn_test

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
