// Walking and destroying a tree deeper than the walk's own frames when memory runs out.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>

#include <Vorn/TestSuite.h>

#include "AllocationFaults.h"
#include "HookCounter.h"

namespace {

using Vorn::TestCaseBase;
using Vorn::TestSuite;
namespace faults = vorn_test::faults;

// Deep enough that the walk and the destruction keep most of their frames on the heap.
constexpr std::size_t kDepth = 200;

// Counts its instances, so that a test sees every one destroyed.
class Counted : public TestCaseBase {
 public:
  explicit Counted(std::size_t& alive) : TestCaseBase("c"), alive_(alive) { ++alive_; }
  ~Counted() override { --alive_; }
  void Execute(Vorn::TestContext&) override {}

 private:
  std::size_t& alive_;
};

// A chain of kDepth suites under root, each holding the next and then a case.
void BuildChain(TestSuite& root, std::size_t& alive) {
  TestSuite* bottom = &root;
  for (std::size_t level = 0; level < kDepth; ++level) {
    auto* next = new TestSuite("s");
    bottom->AddTest(next);
    bottom->AddTest(new Counted(alive));
    bottom = next;
  }
}

using Counter = tree_test::HookCounter;

// Each allocation of the walk fails in turn: the walk throws before the hooks of the suite it
// could not make room for, and a later walk is whole again.
TEST(DeepTreeFaultTest, AWalkThatRunsOutOfMemoryStopsBeforeTheSuiteItHasNoRoomFor) {
  std::size_t alive = 0;
  TestSuite root("R");
  BuildChain(root, alive);
  std::size_t failures = 0;
  for (std::size_t k = 1;; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " failing");
    Counter counter;
    const long long live = faults::Live();
    bool raised = false;
    {
      const faults::FailureAt failure(k);
      try {
        root.Accept(counter);
      } catch (const std::bad_alloc&) {
        raised = true;
      }
      if (!faults::Injected()) {
        EXPECT_FALSE(raised);
        break;
      }
    }
    ++failures;
    EXPECT_TRUE(raised);
    EXPECT_EQ(faults::Live(), live);
    // Every suite entered so far has its case still to come, so no case has been visited.
    EXPECT_GT(counter.entered, 0u);
    EXPECT_LT(counter.entered, kDepth + 1);
    EXPECT_EQ(counter.visited, 0u);
    EXPECT_EQ(counter.left, 0u);
  }
  EXPECT_GT(failures, 0u) << "the walk never used the heap";
  Counter whole;
  EXPECT_TRUE(root.Accept(whole));
  EXPECT_EQ(whole.entered, kDepth + 1);
  EXPECT_EQ(whole.visited, kDepth);
  EXPECT_EQ(whole.left, kDepth + 1);
}

// Destruction cannot fail: without room for its frames, a suite deletes its children itself.
TEST(DeepTreeFaultTest, DestructionThatRunsOutOfMemoryStillDeletesEveryNode) {
  std::size_t alive = 0;
  {
    // The host's pool keeps the storage of the first tree's nodes for the later ones.
    TestSuite first("R");
    BuildChain(first, alive);
  }
  std::size_t failures = 0;
  for (std::size_t k = 1;; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " failing");
    const long long live = faults::Live();
    auto* root = new TestSuite("R");
    BuildChain(*root, alive);
    bool injected = false;
    {
      const faults::FailureAt failure(k);
      delete root;
      injected = faults::Injected();
    }
    EXPECT_EQ(alive, 0u);
    EXPECT_EQ(faults::Live(), live);
    if (!injected) break;
    ++failures;
  }
  EXPECT_GT(failures, 0u) << "the destruction never used the heap";
}

}  // namespace
