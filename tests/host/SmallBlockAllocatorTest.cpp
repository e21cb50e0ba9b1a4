// The small-block allocator: blocks of every size class, and under AddressSanitizer with the pool
// kept, the poisoning that lets the sanitizer watch the pool's blocks.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include <tessil/SmallBlockAllocator.h>

#if defined(__SANITIZE_ADDRESS__)
#define VORN_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(VORN_TEST_ADDRESS_SANITIZER) && defined(TESSIL_POOL_UNDER_SANITIZERS)
#define VORN_TEST_POISONED_POOL 1
#include <sanitizer/asan_interface.h>
#endif

namespace {

using tessil::utility::SmallBlockAllocator;

// Every size up to past the largest pooled one: each block is aligned, fully writable and apart
// from every other block in use.
TEST(SmallBlockAllocatorTest, BlocksOfEverySizeAreAlignedWritableAndApart) {
  std::vector<std::pair<unsigned char*, std::size_t>> blocks;
  for (std::size_t size = 1; size <= 300; ++size) {
    auto* block = static_cast<unsigned char*>(SmallBlockAllocator::Allocate(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << size;
    std::memset(block, static_cast<int>(size & 0xFF), size);
    blocks.emplace_back(block, size);
  }
  for (const auto& [block, size] : blocks) {
    for (std::size_t i = 0; i < size; ++i) {
      ASSERT_EQ(block[i], static_cast<unsigned char>(size & 0xFF)) << "size " << size;
    }
  }
  for (const auto& [block, size] : blocks) SmallBlockAllocator::Deallocate(block, size);
  SmallBlockAllocator::Deallocate(nullptr, 8);
}

#ifdef VORN_TEST_POISONED_POOL

// A 24-byte request takes a 32-byte block: its 24 bytes are usable, the other 8 poisoned; once
// released the whole block is poisoned until the pool hands it out again.
TEST(PoisonedPoolTest, OnlyTheBytesAskedForAreUsable) {
  auto* block = static_cast<char*>(SmallBlockAllocator::Allocate(24));
  EXPECT_EQ(__asan_region_is_poisoned(block, 24), nullptr);
  EXPECT_TRUE(__asan_address_is_poisoned(block + 24));
  EXPECT_TRUE(__asan_address_is_poisoned(block + 31));

  SmallBlockAllocator::Deallocate(block, 24);
  EXPECT_EQ(__asan_region_is_poisoned(block, 32), block);
  EXPECT_TRUE(__asan_address_is_poisoned(block + 16));

  // The pool hands the block it got last out first.
  auto* again = static_cast<char*>(SmallBlockAllocator::Allocate(20));
  EXPECT_EQ(again, block);
  EXPECT_EQ(__asan_region_is_poisoned(again, 20), nullptr);
  EXPECT_TRUE(__asan_address_is_poisoned(again + 20));
  SmallBlockAllocator::Deallocate(again, 20);
}

TEST(PoisonedPoolDeathTest, MisusedBlocksAreReported) {
  EXPECT_DEATH(
      {
        auto* block = static_cast<volatile char*>(SmallBlockAllocator::Allocate(24));
        SmallBlockAllocator::Deallocate(const_cast<char*>(block), 24);
        block[0] = 1;
      },
      "use-after-poison");
  EXPECT_DEATH(
      {
        auto* block = static_cast<volatile char*>(SmallBlockAllocator::Allocate(24));
        block[24] = 1;
      },
      "use-after-poison");
  EXPECT_DEATH(
      {
        void* block = SmallBlockAllocator::Allocate(24);
        SmallBlockAllocator::Deallocate(block, 24);
        SmallBlockAllocator::Deallocate(block, 24);
      },
      "use-after-poison");
}

#endif

}  // namespace
