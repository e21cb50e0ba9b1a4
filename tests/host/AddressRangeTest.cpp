// Tests of IsValidAddressRange.
#include <VornFoundation/AddressRange.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace {

using Vorn::IsValidAddressRange;

// Asks IsValidAddressRange about two kinds of ranges: made-up ones at the edges of the address
// space, and real objects on the stack and heap. At turns a number into a pointer so that a table
// can name edge addresses; the tests only pass these on and print them, they do not read through
// them. Each table row is asked for reading and for writing with the same expected answer.
const void* At(std::uintptr_t address) { return reinterpret_cast<const void*>(address); }

constexpr std::uintptr_t kTop = std::numeric_limits<std::uintptr_t>::max();
constexpr std::uint64_t kMaxSize = std::numeric_limits<std::uint64_t>::max();

TEST(IsValidAddressRange, RefusesNullAndRangesPastTheEndOfTheAddressSpace) {
  struct Case {
    const void* address;
    std::uint64_t size;
    bool valid;
  };
  // A range's last byte is address + size - 1. From kTop - 9, 10 bytes end exactly on kTop and 11
  // would wrap round to zero. Size 0 is valid at kTop but not at null.
  const Case cases[] = {
      {nullptr, 0, false},
      {nullptr, 1, false},
      {nullptr, 64, false},
      {At(kTop), 1, true},
      {At(kTop), 2, false},
      {At(kTop - 9), 10, true},
      {At(kTop - 9), 11, false},
      // From address 1 the largest size ends exactly on the last address.
      {At(1), kMaxSize, true},
      {At(2), kMaxSize, false},
      {At(0x1000), kMaxSize, false},
      {At(kTop), 0, true},
  };
  for (const Case& c : cases) {
    for (bool writable : {false, true}) {
      EXPECT_EQ(IsValidAddressRange(c.address, c.size, writable), c.valid)
          << c.address << " size " << c.size << (writable ? " writable" : "");
    }
  }
}

TEST(IsValidAddressRange, AcceptsLiveObjects) {
  struct Object {
    void* pointers[8];
    long long numbers[4];
  };
  const Object onStack{};
  const auto onHeap = std::make_unique<Object>();
  const auto block = std::make_unique<char[]>(1 << 20);
  EXPECT_TRUE(IsValidAddressRange(&onStack, sizeof onStack, false));
  EXPECT_TRUE(IsValidAddressRange(onHeap.get(), sizeof(Object), false));
  EXPECT_TRUE(IsValidAddressRange(onHeap.get(), sizeof(Object), true));
  EXPECT_TRUE(IsValidAddressRange(block.get(), 1 << 20, true));
  EXPECT_TRUE(IsValidAddressRange(&onStack, 0, false));
}

}  // namespace
