// The host's allocator for strings of small blocks.
#pragma once

#include <cstddef>
#include <new>

namespace tessil {
namespace utility {

// Allocation policy for the host's strings. The allocator is stateless: every instance compares
// equal, so strings may move their storage between each other freely.
class SmallBlockAllocator {
 public:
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
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }

    // Releases storage obtained from allocate.
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p); }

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
