// The small-block allocator behind the host's strings.
#include "tessil/SmallBlockAllocator.h"

#include <mutex>
#include <vector>

// Under a sanitizer every block goes to operator new, so that the sanitizer sees each one, unless
// the build keeps the pool there too (TESSIL_POOL_UNDER_SANITIZERS): AddressSanitizer then keeps
// watch over the pool itself, whose free blocks and unused block tails stay poisoned.
#if defined(__SANITIZE_ADDRESS__)
#define TESSIL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSIL_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef TESSIL_POOL_UNDER_SANITIZERS
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESSIL_POOL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define TESSIL_POOL_BLOCKS 0
#endif
#endif
#endif
#ifndef TESSIL_POOL_BLOCKS
#define TESSIL_POOL_BLOCKS 1
#endif

#if TESSIL_POOL_BLOCKS && defined(TESSIL_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#define TESSIL_POISON(address, size) __asan_poison_memory_region((address), (size))
#define TESSIL_UNPOISON(address, size) __asan_unpoison_memory_region((address), (size))
#else
#define TESSIL_POISON(address, size) (static_cast<void>(address), static_cast<void>(size))
#define TESSIL_UNPOISON(address, size) (static_cast<void>(address), static_cast<void>(size))
#endif

namespace tessil {
namespace utility {

#if TESSIL_POOL_BLOCKS

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 16;
constexpr std::size_t kLargest = kGranule * kClasses;
constexpr std::size_t kChunkSize = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// The heads of this thread's free lists, one per size class, and the part of this thread's
// current chunk that no block was carved from yet. They are small, so they take the static TLS
// model where there is one: no call to find them on every allocation.
#if defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define TESSIL_STATIC_TLS __attribute__((tls_model("initial-exec")))
#else
#define TESSIL_STATIC_TLS
#endif
TESSIL_STATIC_TLS thread_local FreeBlock* freeLists[kClasses];
TESSIL_STATIC_TLS thread_local char* carveNext;
TESSIL_STATIC_TLS thread_local char* carveEnd;

std::size_t ClassOf(std::size_t size) { return (size - 1) / kGranule; }

// Leaves the first size bytes of a block of class sizeClass usable and poisons the rest of it.
void Expose(void* block, std::size_t sizeClass, std::size_t size) {
  TESSIL_POISON(block, (sizeClass + 1) * kGranule);
  TESSIL_UNPOISON(block, size);
}

// Carves a block of class sizeClass, of which size bytes are usable, from the calling thread's
// chunk, taking a new chunk when the current one has no room left. The chunks live as long as
// the process; a block is carved only when it is first needed, so that no page of a chunk is
// touched before a block on it is used (a short process touches a few pages, not whole chunks).
void* Carve(std::size_t sizeClass, std::size_t size) {
  const std::size_t blockSize = (sizeClass + 1) * kGranule;
  if (static_cast<std::size_t>(carveEnd - carveNext) < blockSize) {
    static std::mutex* const chunksLock = new std::mutex;
    // Never destroyed: the chunks are handed out until the very end of the process.
    static std::vector<void*>* const chunks = new std::vector<void*>;
    void* chunk = ::operator new(kChunkSize);
    {
      std::lock_guard<std::mutex> lock(*chunksLock);
      try {
        chunks->push_back(chunk);
      } catch (...) {
        ::operator delete(chunk);
        throw;
      }
    }
    // What is left of the earlier chunk, less than a block of this class, stays unused.
    carveNext = static_cast<char*>(chunk);
    carveEnd = carveNext + kChunkSize;
    TESSIL_POISON(chunk, kChunkSize);
  }
  void* const block = carveNext;
  carveNext += blockSize;
  Expose(block, sizeClass, size);
  return block;
}

}  // namespace

void* SmallBlockAllocator::Allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kLargest) return ::operator new(size);
  const std::size_t sizeClass = ClassOf(size);
  FreeBlock* block = freeLists[sizeClass];
  if (block == nullptr) return Carve(sizeClass, size);
  TESSIL_UNPOISON(block, sizeof(FreeBlock));
  freeLists[sizeClass] = block->next;
  Expose(block, sizeClass, size);
  return block;
}

void SmallBlockAllocator::Deallocate(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  if (size == 0) size = 1;
  if (size > kLargest) {
    ::operator delete(block);
    return;
  }
  const std::size_t sizeClass = ClassOf(size);
#ifdef TESSIL_ADDRESS_SANITIZER
  // The first byte of a block in use is always usable; in a block released already it is not,
  // and this read makes AddressSanitizer report the second release.
  static_cast<void>(*static_cast<volatile const char*>(block));
#endif
  TESSIL_UNPOISON(block, sizeof(FreeBlock));
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = freeLists[sizeClass];
  freeLists[sizeClass] = freed;
  TESSIL_POISON(block, (sizeClass + 1) * kGranule);
}

#else

void* SmallBlockAllocator::Allocate(std::size_t size) {
  return ::operator new(size == 0 ? 1 : size);
}

void SmallBlockAllocator::Deallocate(void* block, std::size_t) noexcept {
  ::operator delete(block);
}

#endif

}  // namespace utility
}  // namespace tessil
