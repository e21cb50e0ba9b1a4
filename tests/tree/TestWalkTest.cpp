// The walk over a suite: the order of the hooks and how the answers stop it.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <Vorn/TestSuite.h>

#include "Cases.h"
#include "OutputText.h"

namespace {

using Vorn::TestCaseBase;
using Vorn::TestSuite;
using Vorn::TestVisitor;
using vorn_test::CaseNames;
using vorn_test::PassingCase;
using vorn_test::Utf8;

// Writes every hook as "Enter(name)", "Visit(name)" or "Leave(name)" and answers true unless told
// otherwise for that hook and name.
class RecordingVisitor : public TestVisitor {
 public:
  bool VisitEnter(TestSuite& suite) override { return Record("Enter", suite); }
  bool Visit(TestCaseBase& testCase) override { return Record("Visit", testCase); }
  bool VisitLeave(TestSuite& suite) override { return Record("Leave", suite); }

  void Answer(const std::string& hook, bool answer) { answers_[hook] = answer; }
  void ThrowAt(const std::string& hook) { throwAt_ = hook; }

  std::vector<std::string> calls;

 private:
  bool Record(const char* kind, Vorn::Test& node) {
    const std::string hook = std::string(kind) + "(" + Utf8(node.Name()) + ")";
    calls.push_back(hook);
    if (hook == throwAt_) throw std::runtime_error(hook);
    const auto answer = answers_.find(hook);
    return answer == answers_.end() || answer->second;
  }

  std::map<std::string, bool> answers_;
  std::string throwAt_;
};

using Calls = std::vector<std::string>;

// R holds the suite A (cases x and y), the empty suite B and the case z.
class WalkTest : public ::testing::Test {
 protected:
  WalkTest() : r_("R") {
    auto* a = new TestSuite("A");
    a->AddTest(new PassingCase(u"x"));
    a->AddTest(new PassingCase(u"y"));
    r_.AddTest(a);
    r_.AddTest(new TestSuite("B"));
    r_.AddTest(new PassingCase(u"z"));
  }

  TestSuite r_;
  RecordingVisitor visitor_;
};

TEST_F(WalkTest, VisitsDepthFirstInTheOrderOfAdding) {
  EXPECT_TRUE(r_.Accept(visitor_));
  EXPECT_EQ(visitor_.calls, (Calls{"Enter(R)", "Enter(A)", "Visit(x)", "Visit(y)", "Leave(A)",
                                   "Enter(B)", "Leave(B)", "Visit(z)", "Leave(R)"}));
}

TEST_F(WalkTest, TheSuiteAnswersWhatVisitLeaveAnswers) {
  visitor_.Answer("Leave(R)", false);
  EXPECT_FALSE(r_.Accept(visitor_));
  EXPECT_EQ(visitor_.calls.size(), 9u);
}

TEST_F(WalkTest, EnterAnsweringFalseSkipsTheChildrenButNotTheLeave) {
  visitor_.Answer("Enter(A)", false);
  EXPECT_TRUE(r_.Accept(visitor_));
  EXPECT_EQ(visitor_.calls, (Calls{"Enter(R)", "Enter(A)", "Leave(A)", "Enter(B)", "Leave(B)",
                                   "Visit(z)", "Leave(R)"}));
}

TEST_F(WalkTest, EnterAnsweringFalseStillLetsTheLeaveDecide) {
  visitor_.Answer("Enter(R)", false);
  EXPECT_TRUE(r_.Accept(visitor_));
  visitor_.Answer("Leave(R)", false);
  EXPECT_FALSE(r_.Accept(visitor_));
  EXPECT_EQ(visitor_.calls, (Calls{"Enter(R)", "Leave(R)", "Enter(R)", "Leave(R)"}));
}

TEST_F(WalkTest, ACaseAnsweringFalseSkipsItsLaterSiblingsOnly) {
  visitor_.Answer("Visit(x)", false);
  EXPECT_TRUE(r_.Accept(visitor_));
  EXPECT_EQ(visitor_.calls, (Calls{"Enter(R)", "Enter(A)", "Visit(x)", "Leave(A)", "Enter(B)",
                                   "Leave(B)", "Visit(z)", "Leave(R)"}));
}

TEST_F(WalkTest, ASuiteWhoseLeaveAnswersFalseSkipsItsLaterSiblings) {
  visitor_.Answer("Leave(A)", false);
  EXPECT_TRUE(r_.Accept(visitor_));
  EXPECT_EQ(visitor_.calls,
            (Calls{"Enter(R)", "Enter(A)", "Visit(x)", "Visit(y)", "Leave(A)", "Leave(R)"}));
}

TEST_F(WalkTest, AnsweringFalseFromVisitAndEveryLeaveStopsTheWholeWalk) {
  for (const char* hook : {"Visit(x)", "Leave(A)", "Leave(R)"}) visitor_.Answer(hook, false);
  EXPECT_FALSE(r_.Accept(visitor_));
  EXPECT_EQ(visitor_.calls, (Calls{"Enter(R)", "Enter(A)", "Visit(x)", "Leave(A)", "Leave(R)"}));
}

TEST_F(WalkTest, AnExceptionFromAHookLeavesTheWalkWithoutAnyLeave) {
  visitor_.ThrowAt("Visit(y)");
  try {
    r_.Accept(visitor_);
    FAIL() << "the exception did not leave the walk";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Visit(y)");
  }
  EXPECT_EQ(visitor_.calls, (Calls{"Enter(R)", "Enter(A)", "Visit(x)", "Visit(y)"}));
}

TEST(SuiteWalkTest, AnEmptySuiteCallsEnterAndLeaveOnceAndAnswersTheLeave) {
  for (const bool answer : {true, false}) {
    TestSuite empty("E");
    RecordingVisitor visitor;
    visitor.Answer("Leave(E)", answer);
    EXPECT_EQ(empty.Accept(visitor), answer);
    EXPECT_EQ(visitor.calls, (Calls{"Enter(E)", "Leave(E)"}));
  }
}

// The second of three children stops its suite S; whether the walk goes on after S is up to
// S's VisitLeave.
TEST(SuiteWalkTest, TheSecondOfThreeChildrenAnsweringFalseSkipsTheThird) {
  for (const bool leaveAnswer : {true, false}) {
    TestSuite root("R");
    auto* s = new TestSuite("S");
    for (const char16_t* name : {u"one", u"two", u"three"}) s->AddTest(new PassingCase(name));
    root.AddTest(s);
    root.AddTest(new PassingCase(u"next"));
    RecordingVisitor visitor;
    visitor.Answer("Visit(two)", false);
    visitor.Answer("Leave(S)", leaveAnswer);
    EXPECT_TRUE(root.Accept(visitor));
    Calls expected{"Enter(R)", "Enter(S)", "Visit(one)", "Visit(two)", "Leave(S)"};
    if (leaveAnswer) expected.push_back("Visit(next)");
    expected.push_back("Leave(R)");
    EXPECT_EQ(visitor.calls, expected) << "Leave(S) answered " << leaveAnswer;
  }
}

TEST(SuiteWalkTest, ChildrenWithTheSameNameAreAllVisitedInOrder) {
  TestSuite root("R");
  auto* first = new PassingCase(u"twin");
  auto* second = new PassingCase(u"twin");
  root.AddTest(new PassingCase(u"b"));
  root.AddTest(first);
  root.AddTest(new PassingCase(u"a"));
  root.AddTest(second);

  struct Order : TestVisitor {
    bool Visit(TestCaseBase& testCase) override {
      seen.push_back(&testCase);
      return true;
    }
    std::vector<const TestCaseBase*> seen;
  } order;
  root.Accept(order);
  ASSERT_EQ(order.seen.size(), 4u);
  EXPECT_EQ(order.seen[1], first);
  EXPECT_EQ(order.seen[3], second);
  EXPECT_EQ(Utf8(order.seen[0]->Name()) + Utf8(order.seen[2]->Name()), "ba");
}

// A visitor that supplies only Visit relies on the default VisitEnter and VisitLeave.
TEST(SuiteWalkTest, AVisitorWithOnlyVisitReachesEveryCase) {
  TestSuite root("R");
  auto* a = new TestSuite("A");
  auto* b = new TestSuite("B");
  b->AddTest(new PassingCase(u"deep"));
  a->AddTest(b);
  a->AddTest(new PassingCase(u"mid"));
  root.AddTest(a);
  root.AddTest(new TestSuite("Empty"));
  root.AddTest(new PassingCase(u"top"));

  CaseNames names;
  EXPECT_TRUE(root.Accept(names));
  EXPECT_EQ(names.text, "deep;mid;top;");
}

TEST(SuiteWalkTest, ANullChildIsNotAdded) {
  TestSuite root("R");
  root.AddTest(new PassingCase(u"a"));
  root.AddTest(nullptr);
  root.AddTest(new PassingCase(u"b"));
  RecordingVisitor visitor;
  EXPECT_TRUE(root.Accept(visitor));
  EXPECT_EQ(visitor.calls, (Calls{"Enter(R)", "Visit(a)", "Visit(b)", "Leave(R)"}));
}

}  // namespace
