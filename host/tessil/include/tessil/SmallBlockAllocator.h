// The host's allocator for strings of small blocks.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

#include "tessil/Export.h"

namespace tessil {
namespace utility {

// Allocation policy for the host's strings. Blocks of up to 256 bytes come from per-thread free
// lists of 16-byte size classes, carved from large chunks that live as long as the process;
// larger blocks come from operator new. The allocator is stateless: every instance compares
// equal, so strings may move their storage between each other, and a block may be released on
// another thread than the one that took it. Only the two functions are exported, not the class:
// an exported class would export every container instantiated over its STLAllocator, internal
// element types and all, from every library that uses one.
class SmallBlockAllocator {
 public:
  // Returns a block of at least size bytes, aligned for any object of up to 16 bytes' alignment;
  // throws std::bad_alloc when memory runs out.
  TESSIL_API static void* Allocate(std::size_t size);
  // Releases a block from Allocate; size is the size it was asked for.
  TESSIL_API static void Deallocate(void* block, std::size_t size) noexcept;

  // Standard-conforming allocator over the small-block policy.
  template <typename T>
  class STLAllocator {
   public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    template <typename U>
    struct rebind {
      using other = STLAllocator<U>;
    };

    STLAllocator() noexcept = default;
    template <typename U>
    STLAllocator(const STLAllocator<U>&) noexcept {}

    // Allocates room for n objects of T; throws std::bad_alloc when memory runs out.
    T* allocate(std::size_t n) {
      if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
      return static_cast<T*>(SmallBlockAllocator::Allocate(n * sizeof(T)));
    }

    // Releases storage obtained from allocate.
    void deallocate(T* p, std::size_t n) noexcept {
      SmallBlockAllocator::Deallocate(p, n * sizeof(T));
    }

    template <typename U>
    bool operator==(const STLAllocator<U>&) const noexcept {
      return true;
    }
    template <typename U>
    bool operator!=(const STLAllocator<U>&) const noexcept {
      return false;
    }
  };
};

}  // namespace utility
}  // namespace tessil
