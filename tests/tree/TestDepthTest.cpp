// Trees far deeper than the machine stack would allow a recursive walk: listed, run and destroyed.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include <Vorn/TestDriver.h>
#include <Vorn/TestFailure.h>
#include <Vorn/TestSuite.h>
#include <Vorn/UnitTesting.h>
#include <tessil/Console.h>
#include <tessil/UTF16Stream.h>

#include "InternalAccess.h"

#include "HookCounter.h"
#include "OutputText.h"

namespace {

using Vorn::TestCaseBase;
using Vorn::TestDriver;
using Vorn::TestSuite;
using vorn_test::MaskTicks;
using vorn_test::Utf16;
using vorn_test::Utf8;

constexpr std::size_t kDepth = 1000000;

// Passes, or stops the whole sequence with a TestError when told to.
class Case : public TestCaseBase {
 public:
  Case(const char* name, const bool* error) : TestCaseBase(name), error_(error) {}
  void Execute(Vorn::TestContext&) override {
    if (*error_) throw Vorn::TestError();
  }

 private:
  const bool* error_;
};

// Returns a chain of depth suites, each named s and holding the next, the last one holding leaf.
TestSuite* Chain(std::size_t depth, Vorn::Test* leaf) {
  auto* top = new TestSuite("s");
  TestSuite* bottom = top;
  for (std::size_t level = 1; level < depth; ++level) {
    auto* next = new TestSuite("s");
    bottom->AddTest(next);
    bottom = next;
  }
  bottom->AddTest(leaf);
  return top;
}

std::string Repeat(const std::string& text, std::size_t count) {
  std::string result;
  result.reserve(text.size() * count);
  for (std::size_t i = 0; i < count; ++i) result += text;
  return result;
}

// The framework started, with the chain in the root, the case Deep at its bottom, then the case
// After; the requests come through the console commands, and Terminate destroys the tree.
class DeepTree : public ::testing::Test {
 protected:
  void SetUp() override {
    Vorn::UnitTesting::Initialize();
    TestSuite& root = Vorn::detail::InternalAccess::Root(*TestDriver::Instance());
    root.AddTest(Chain(kDepth, new Case("Deep", &deepError_)));
    root.AddTest(new Case("After", &never_));
  }
  void TearDown() override { Vorn::UnitTesting::Terminate(); }

  static std::string Request(const char* command, const char* path) {
    tessil::oUTF16StringStream out;
    EXPECT_TRUE(tessil::console::CommandRegistry::Invoke(Utf16(command), Utf16(path), out));
    return Utf8(out.str());
  }

  bool deepError_ = false;
  bool never_ = false;
  const std::string display_ = Repeat("s.", kDepth);
};

TEST_F(DeepTree, IsListedWholeAndBySelection) {
  EXPECT_EQ(Request("test.list", ""),
            "Installed tests:\n----------------\n" + display_ + "Deep\nAfter\n\n");
  // A selection that ends near the top of the chain still reaches the bottom.
  EXPECT_EQ(Request("test.list", "s.s.s"),
            "Installed tests (s.s.s):\n------------------------\n" + display_ + "Deep\n\n");
  EXPECT_EQ(Request("test.list", "After"),
            "Installed tests (After):\n------------------------\nAfter\n\n");
}

TEST_F(DeepTree, IsRunWholeAndAnErrorAtTheBottomStopsTheSequence) {
  const std::string deepBlock = "Running: " + display_ + "Deep\nTest: root." + display_ +
                                "Deep\nElapsed Time: N clock ticks.\n";
  const std::string summary = "Test Summary:\n    2 test(s) were run.\n    ";
  EXPECT_EQ(MaskTicks(Request("test.run", "")),
            "Running tests:\n--------------\n" + deepBlock +
                "\n"
                "Running: After\nTest: root.After\nElapsed Time: N clock ticks.\n"
                "\n"
                "\n" +
                summary + "0 test(s) failed.\n");

  // The stop travels up a million suites: every one is left, and After is never reached.
  deepError_ = true;
  EXPECT_EQ(MaskTicks(Request("test.run", "")),
            "Running tests:\n--------------\n" + deepBlock +
                "class TestError!\n\nTest sequence terminated!\n\n"
                "Test Summary:\n    1 test(s) were run.\n    1 test(s) failed.\n"
                "    Failed tests:\n        root." +
                display_ + "Deep\n");
}

// The hooks of a walk that stops at the bottom: every suite is entered once and left once.
TEST(DeepSuite, AWalkThatStopsAtTheBottomLeavesEverySuite) {
  tree_test::HookCounter counter(false);
  const bool never = false;
  TestSuite root("R");
  root.AddTest(Chain(kDepth, new Case("Deep", &never)));
  root.AddTest(new Case("Later", &never));

  EXPECT_FALSE(root.Accept(counter));
  EXPECT_EQ(counter.entered, kDepth + 1);
  EXPECT_EQ(counter.visited, 1u);
  EXPECT_EQ(counter.left, kDepth + 1);
}

// Destroyed on its own, not through the driver, with a case beside every suite of the chain so
// that the pending siblings pile up.
TEST(DeepSuite, IsDestroyedWithEveryDescendant) {
  struct Counted : TestCaseBase {
    explicit Counted(std::size_t* count) : TestCaseBase("c"), count_(count) { ++*count_; }
    ~Counted() override { --*count_; }
    void Execute(Vorn::TestContext&) override {}
    std::size_t* count_;
  };
  std::size_t alive = 0;
  auto* top = new TestSuite("s");
  TestSuite* bottom = top;
  for (std::size_t level = 1; level < kDepth; ++level) {
    auto* next = new TestSuite("s");
    bottom->AddTest(next);
    bottom->AddTest(new Counted(&alive));
    bottom = next;
  }
  ASSERT_EQ(alive, kDepth - 1);
  delete top;
  EXPECT_EQ(alive, 0u);
}

}  // namespace
