// Test nodes of a test author's own alignment, built through every form of new a class may use.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include <Vorn/TestSuite.h>
#include <tessil/UTF16String.h>

namespace {

// The address of every node the classes below built, in order, as their constructors saw it.
std::vector<const void*> built;

bool IsAlignedTo(const void* address, std::size_t alignment) {
  return reinterpret_cast<std::uintptr_t>(address) % alignment == 0;
}

// A test case that takes its alignment from a member, as a case holding over-aligned data does.
template <std::size_t Alignment>
class AlignedCase : public Vorn::TestCaseBase {
 public:
  AlignedCase() : Vorn::TestCaseBase(UTF16String(u"Aligned")) { built.push_back(this); }
  void Execute(Vorn::TestContext&) override {}

  alignas(Alignment) unsigned char block[Alignment] = {};
};

// A suite whose class itself asks for the alignment.
template <std::size_t Alignment>
class alignas(Alignment) AlignedSuite : public Vorn::TestSuite {
 public:
  AlignedSuite() : Vorn::TestSuite("Aligned") { built.push_back(this); }
};

// Enough nodes that an allocator aligning to less would not hit every alignment by chance.
constexpr int kNodes = 32;

template <typename Node>
class NodeAlignment : public ::testing::Test {
 protected:
  static_assert(alignof(Node) >= 64, "the node must be over-aligned");

  void SetUp() override { built.clear(); }

  // Expects count nodes built, each at an address aligned for Node.
  static void ExpectBuiltAligned(std::size_t count) {
    ASSERT_EQ(built.size(), count);
    for (const void* address : built) {
      EXPECT_TRUE(IsAlignedTo(address, alignof(Node)))
          << address << " is not aligned to " << alignof(Node);
    }
  }
};

using Nodes =
    ::testing::Types<AlignedCase<64>, AlignedCase<256>, AlignedSuite<64>, AlignedSuite<256>>;
TYPED_TEST_SUITE(NodeAlignment, Nodes);

// The suite deletes the children it owns, through their virtual destructors.
TYPED_TEST(NodeAlignment, PlainNewBuildsEveryNodeAlignedAndTheSuiteDeletesThem) {
  Vorn::TestSuite owner("Owner");
  for (int i = 0; i < kNodes; ++i) owner.AddTest(new TypeParam);
  this->ExpectBuiltAligned(kNodes);
}

TYPED_TEST(NodeAlignment, NothrowNewBuildsEveryNodeAligned) {
  std::vector<Vorn::Test*> nodes;
  for (int i = 0; i < kNodes; ++i) {
    TypeParam* node = new (std::nothrow) TypeParam;
    ASSERT_NE(node, nullptr);
    nodes.push_back(node);
  }
  this->ExpectBuiltAligned(kNodes);
  for (Vorn::Test* node : nodes) delete node;
}

TYPED_TEST(NodeAlignment, PlacementNewBuildsTheNodeWhereItIsTold) {
  alignas(TypeParam) unsigned char storage[sizeof(TypeParam)];
  TypeParam* node = new (storage) TypeParam;
  EXPECT_EQ(static_cast<void*>(node), static_cast<void*>(storage));
  this->ExpectBuiltAligned(1);
  node->~TypeParam();
}

}  // namespace
