// The global allocation operators, replaced so that a test can make them fail.
#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace host_test {
namespace {

// Serves the replaced forms of new from malloc, or refuses and counts the request while the switch
// is on; the throwing forms turn a refusal into std::bad_alloc, the nothrow forms pass the null
// on. The flag and the count are plain globals shared by the whole program, without any locking.
bool failing = false;
long refused = 0;

void* Allocate(std::size_t size) noexcept {
  if (failing) {
    ++refused;
    return nullptr;
  }
  // malloc(0) may return null, which would look like a refusal; new has to give a real block even
  // for size zero.
  return std::malloc(size != 0 ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
  void* block = Allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

AllocationsFail::AllocationsFail() {
  refused = 0;
  failing = true;
}

AllocationsFail::~AllocationsFail() { failing = false; }

// The count outlives the switch and is reset only when the next one is made.
long AllocationsFail::Refused() { return refused; }

}  // namespace host_test

void* operator new(std::size_t size) { return host_test::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return host_test::AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return host_test::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return host_test::Allocate(size);
}
// Blocks come from malloc, so each form of delete here has to hand them to free.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
