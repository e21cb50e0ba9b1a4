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
  // All three hooks go through Record, so logging, throwing and scripted answers work alike for
  // suites and cases. The kind given here is the prefix that the keys of Answer and ThrowAt have
  // to match.
  bool VisitEnter(TestSuite& suite) override { return Record("Enter", suite); }
  bool Visit(TestCaseBase& testCase) override { return Record("Visit", testCase); }
  bool VisitLeave(TestSuite& suite) override { return Record("Leave", suite); }

  // The key is compared with the full recorded text, such as "Leave(A)", so a misspelt one changes
  // nothing and the hook goes on answering true. A setting stays in force for later walks; a
  // second call for the same hook replaces it.
  void Answer(const std::string& hook, bool answer) { answers_[hook] = answer; }
  // Holds one hook at a time: a further call replaces the earlier choice.
  void ThrowAt(const std::string& hook) { throwAt_ = hook; }

  // Public because WrappingSuite adds entries of its own. Nothing clears it, so a second walk with
  // the same visitor appends to the first.
  std::vector<std::string> calls;

 private:
  bool Record(const char* kind, Vorn::Test& node) {
    const std::string hook = std::string(kind) + "(" + Utf8(node.Name()) + ")";
    // Logged before the throw below, so a hook that throws is still the last entry in calls.
    calls.push_back(hook);
    if (hook == throwAt_) throw std::runtime_error(hook);
    // Looked up with find, since operator[] would insert a false for an unknown hook and so stop
    // walks that nobody asked to stop.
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
  // googletest builds a new fixture for each test, so neither the answers nor the recorded calls
  // carry over from one test to the next.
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
  // B has no children yet still gets its Enter and Leave, between the end of A and the visit to z.
  EXPECT_EQ(visitor_.calls, (Calls{"Enter(R)", "Enter(A)", "Visit(x)", "Visit(y)", "Leave(A)",
                                   "Enter(B)", "Leave(B)", "Visit(z)", "Leave(R)"}));
}

TEST_F(WalkTest, TheSuiteAnswersWhatVisitLeaveAnswers) {
  visitor_.Answer("Leave(R)", false);
  EXPECT_FALSE(r_.Accept(visitor_));
  // A full walk makes nine calls: two for each of the three suites and one for each of the three
  // cases. Leave(R) comes last, so its false has nothing left to skip and shows only in the
  // result.
  EXPECT_EQ(visitor_.calls.size(), 9u);
}

TEST_F(WalkTest, EnterAnsweringFalseSkipsTheChildrenButNotTheLeave) {
  visitor_.Answer("Enter(A)", false);
  // The false from Enter(A) costs only x and y. What R sees from A is the true of Leave(A), so B
  // and z still follow.
  EXPECT_TRUE(r_.Accept(visitor_));
  EXPECT_EQ(visitor_.calls, (Calls{"Enter(R)", "Enter(A)", "Leave(A)", "Enter(B)", "Leave(B)",
                                   "Visit(z)", "Leave(R)"}));
}

TEST_F(WalkTest, EnterAnsweringFalseStillLetsTheLeaveDecide) {
  visitor_.Answer("Enter(R)", false);
  EXPECT_TRUE(r_.Accept(visitor_));
  // The false for Enter(R) is still set, so the second walk skips the children as well, and the
  // list below holds the pairs of both walks.
  visitor_.Answer("Leave(R)", false);
  EXPECT_FALSE(r_.Accept(visitor_));
  EXPECT_EQ(visitor_.calls, (Calls{"Enter(R)", "Leave(R)", "Enter(R)", "Leave(R)"}));
}

TEST_F(WalkTest, ACaseAnsweringFalseSkipsItsLaterSiblingsOnly) {
  visitor_.Answer("Visit(x)", false);
  // The false from x drops y and ends there: Leave(A) still runs, and its true is what A hands to
  // R.
  EXPECT_TRUE(r_.Accept(visitor_));
  EXPECT_EQ(visitor_.calls, (Calls{"Enter(R)", "Enter(A)", "Visit(x)", "Leave(A)", "Enter(B)",
                                   "Leave(B)", "Visit(z)", "Leave(R)"}));
}

TEST_F(WalkTest, ASuiteWhoseLeaveAnswersFalseSkipsItsLaterSiblings) {
  visitor_.Answer("Leave(A)", false);
  // A's false ends R's loop over its children, so B and z are missing, but R still gets its own
  // Leave, whose true becomes the result.
  EXPECT_TRUE(r_.Accept(visitor_));
  EXPECT_EQ(visitor_.calls,
            (Calls{"Enter(R)", "Enter(A)", "Visit(x)", "Visit(y)", "Leave(A)", "Leave(R)"}));
}

TEST_F(WalkTest, AnsweringFalseFromVisitAndEveryLeaveStopsTheWholeWalk) {
  // Each false acts one level up: Visit(x) drops y, Leave(A) drops B and z, and Leave(R) becomes
  // the result. Stopping everything therefore takes a false at each level.
  for (const char* hook : {"Visit(x)", "Leave(A)", "Leave(R)"}) visitor_.Answer(hook, false);
  EXPECT_FALSE(r_.Accept(visitor_));
  EXPECT_EQ(visitor_.calls, (Calls{"Enter(R)", "Enter(A)", "Visit(x)", "Leave(A)", "Leave(R)"}));
}

TEST_F(WalkTest, AnExceptionFromAHookLeavesTheWalkWithoutAnyLeave) {
  visitor_.ThrowAt("Visit(y)");
  try {
    r_.Accept(visitor_);
    // Reached only if Accept returns normally. Without it, a walk that swallowed the exception
    // would bypass the check in the catch block unnoticed.
    FAIL() << "the exception did not leave the walk";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Visit(y)");
  }
  // Neither Leave(A) nor Leave(R) follows, so a visitor cannot count on VisitLeave to undo its
  // VisitEnter when a hook throws.
  EXPECT_EQ(visitor_.calls, (Calls{"Enter(R)", "Enter(A)", "Visit(x)", "Visit(y)"}));
}

TEST(SuiteWalkTest, AnEmptySuiteCallsEnterAndLeaveOnceAndAnswersTheLeave) {
  // Trying both answers shows that the result follows Leave(E) and is not a fixed value for suites
  // without children.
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
    // True in both rounds: a false from S only skips "next", and Leave(R) has no scripted answer.
    EXPECT_TRUE(root.Accept(visitor));
    Calls expected{"Enter(R)", "Enter(S)", "Visit(one)", "Visit(two)", "Leave(S)"};
    if (leaveAnswer) expected.push_back("Visit(next)");
    expected.push_back("Leave(R)");
    EXPECT_EQ(visitor.calls, expected) << "Leave(S) answered " << leaveAnswer;
  }
}

TEST(SuiteWalkTest, ChildrenWithTheSameNameAreAllVisitedInOrder) {
  TestSuite root("R");
  // The pointers are kept because the names cannot tell the twins apart.
  auto* first = new PassingCase(u"twin");
  auto* second = new PassingCase(u"twin");
  root.AddTest(new PassingCase(u"b"));
  root.AddTest(first);
  root.AddTest(new PassingCase(u"a"));
  root.AddTest(second);

  // Stores addresses instead of names; RecordingVisitor would log "Visit(twin)" twice and hide a
  // swap of the two.
  struct Order : TestVisitor {
    bool Visit(TestCaseBase& testCase) override {
      seen.push_back(&testCase);
      return true;
    }
    std::vector<const TestCaseBase*> seen;
  } order;
  root.Accept(order);
  // An ASSERT, so that the test ends here rather than index past the end of a shorter list.
  ASSERT_EQ(order.seen.size(), 4u);
  EXPECT_EQ(order.seen[1], first);
  EXPECT_EQ(order.seen[3], second);
  // The names were added as b, then a; a walk sorted by name would give "ab".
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
  // "deep" comes first although it lies deepest, because B was added to A before "mid". The suite
  // "Empty" adds no text and does not keep "top" from being reached.
  EXPECT_EQ(names.text, "deep;mid;top;");
}

// A suite class of a test's own that keeps the plain walk.
class DerivedSuite : public TestSuite {
 public:
  using TestSuite::TestSuite;
};

// A suite class of a test's own that wraps the plain walk with calls of its own.
class WrappingSuite : public TestSuite {
 public:
  WrappingSuite(const char* name, RecordingVisitor& recorder)
      : TestSuite(name), recorder_(recorder) {}
  bool Accept(Vorn::TestVisitor& visitor) override {
    recorder_.calls.push_back("Own(" + Utf8(Name()) + ")");
    // The qualified call runs the plain walk; an unqualified one would call this override again
    // without end. If a hook throws, the After entry below is never written.
    const bool answer = TestSuite::Accept(visitor);
    recorder_.calls.push_back(std::string("After(") + Utf8(Name()) +
                              ")=" + (answer ? "true" : "false"));
    // Passed on unchanged, so the parent suite reacts as it would to a plain one.
    return answer;
  }

 private:
  // Only a reference, so the recorder has to outlive the walks over this suite; the tests declare
  // it before the root.
  RecordingVisitor& recorder_;
};

// Plain suites nested in suite classes of a test's own and the other way round: the same hooks in
// the same order, and the same answers, as the walk through every suite's own Accept.
TEST(SuiteWalkTest, PlainAndDerivedSuitesMixedWalkAlike) {
  // Each row is the full walk of 21 entries less what its one false skips. For "Enter(D)" that is
  // Q's Enter and Leave, x, x2 and y, which leaves 16; for "Leave(D)" it is all of O and v, which
  // leaves 12.
  const struct {
    const char* stop;  // the hook that answers false, or none
    Calls calls;
    // False only for "Leave(R)": a false from any other hook in the table is absorbed by the Leave
    // of a suite further up.
    bool result;
  } cases[] = {
      {"",
       {"Enter(R)", "Enter(P)", "Enter(D)",      "Enter(Q)", "Visit(x)",  "Visit(x2)", "Leave(Q)",
        "Visit(y)", "Leave(D)", "Own(O)",        "Enter(O)", "Enter(P2)", "Visit(z)",  "Leave(P2)",
        "Visit(u)", "Leave(O)", "After(O)=true", "Visit(v)", "Leave(P)",  "Visit(w)",  "Leave(R)"},
       true},
      {"Enter(D)",
       {"Enter(R)", "Enter(P)", "Enter(D)", "Leave(D)", "Own(O)", "Enter(O)", "Enter(P2)",
        "Visit(z)", "Leave(P2)", "Visit(u)", "Leave(O)", "After(O)=true", "Visit(v)", "Leave(P)",
        "Visit(w)", "Leave(R)"},
       true},
      {"Visit(x)",
       {"Enter(R)", "Enter(P)",      "Enter(D)", "Enter(Q)",  "Visit(x)", "Leave(Q)",  "Visit(y)",
        "Leave(D)", "Own(O)",        "Enter(O)", "Enter(P2)", "Visit(z)", "Leave(P2)", "Visit(u)",
        "Leave(O)", "After(O)=true", "Visit(v)", "Leave(P)",  "Visit(w)", "Leave(R)"},
       true},
      {"Leave(Q)",
       {"Enter(R)", "Enter(P)",      "Enter(D)", "Enter(Q)",  "Visit(x)", "Visit(x2)", "Leave(Q)",
        "Leave(D)", "Own(O)",        "Enter(O)", "Enter(P2)", "Visit(z)", "Leave(P2)", "Visit(u)",
        "Leave(O)", "After(O)=true", "Visit(v)", "Leave(P)",  "Visit(w)", "Leave(R)"},
       true},
      {"Leave(D)",
       {"Enter(R)", "Enter(P)", "Enter(D)", "Enter(Q)", "Visit(x)", "Visit(x2)", "Leave(Q)",
        "Visit(y)", "Leave(D)", "Leave(P)", "Visit(w)", "Leave(R)"},
       true},
      {"Leave(P2)",
       {"Enter(R)", "Enter(P)",      "Enter(D)", "Enter(Q)", "Visit(x)",  "Visit(x2)", "Leave(Q)",
        "Visit(y)", "Leave(D)",      "Own(O)",   "Enter(O)", "Enter(P2)", "Visit(z)",  "Leave(P2)",
        "Leave(O)", "After(O)=true", "Visit(v)", "Leave(P)", "Visit(w)",  "Leave(R)"},
       true},
      {"Leave(O)",
       {"Enter(R)", "Enter(P)", "Enter(D)",       "Enter(Q)", "Visit(x)",  "Visit(x2)", "Leave(Q)",
        "Visit(y)", "Leave(D)", "Own(O)",         "Enter(O)", "Enter(P2)", "Visit(z)",  "Leave(P2)",
        "Visit(u)", "Leave(O)", "After(O)=false", "Leave(P)", "Visit(w)",  "Leave(R)"},
       true},
      {"Leave(P)",
       {"Enter(R)", "Enter(P)", "Enter(D)",      "Enter(Q)", "Visit(x)",  "Visit(x2)", "Leave(Q)",
        "Visit(y)", "Leave(D)", "Own(O)",        "Enter(O)", "Enter(P2)", "Visit(z)",  "Leave(P2)",
        "Visit(u)", "Leave(O)", "After(O)=true", "Visit(v)", "Leave(P)",  "Leave(R)"},
       true},
      {"Leave(R)",
       {"Enter(R)", "Enter(P)", "Enter(D)",      "Enter(Q)", "Visit(x)",  "Visit(x2)", "Leave(Q)",
        "Visit(y)", "Leave(D)", "Own(O)",        "Enter(O)", "Enter(P2)", "Visit(z)",  "Leave(P2)",
        "Visit(u)", "Leave(O)", "After(O)=true", "Visit(v)", "Leave(P)",  "Visit(w)",  "Leave(R)"},
       false},
  };
  for (const auto& c : cases) {
    RecordingVisitor visitor;
    // R, P, Q and P2 are plain suites; D keeps the plain walk, O wraps it.
    TestSuite root("R");
    auto* p = new TestSuite("P");
    auto* d = new DerivedSuite("D");
    auto* q = new TestSuite("Q");
    q->AddTest(new PassingCase(u"x"));
    q->AddTest(new PassingCase(u"x2"));
    d->AddTest(q);
    d->AddTest(new PassingCase(u"y"));
    // The same visitor records the hooks and O's own entries, so one list shows how they
    // interleave.
    auto* o = new WrappingSuite("O", visitor);
    auto* p2 = new TestSuite("P2");
    p2->AddTest(new PassingCase(u"z"));
    o->AddTest(p2);
    o->AddTest(new PassingCase(u"u"));
    p->AddTest(d);
    p->AddTest(o);
    p->AddTest(new PassingCase(u"v"));
    root.AddTest(p);
    root.AddTest(new PassingCase(u"w"));
    if (*c.stop != '\0') visitor.Answer(c.stop, false);

    EXPECT_EQ(root.Accept(visitor), c.result) << "stop at " << c.stop;
    EXPECT_EQ(visitor.calls, c.calls) << "stop at " << c.stop;
  }
}

// An exception from deep inside leaves every level at once, the wrapping suite's own code too.
TEST(SuiteWalkTest, AnExceptionLeavesPlainAndDerivedSuitesAlike) {
  RecordingVisitor visitor;
  TestSuite root("R");
  auto* o = new WrappingSuite("O", visitor);
  auto* p = new TestSuite("P");
  p->AddTest(new PassingCase(u"x"));
  p->AddTest(new PassingCase(u"y"));
  o->AddTest(p);
  root.AddTest(o);
  root.AddTest(new PassingCase(u"w"));
  visitor.ThrowAt("Visit(x)");
  EXPECT_THROW(root.Accept(visitor), std::runtime_error);
  // After(O) is absent because the exception passes through WrappingSuite::Accept before that
  // entry is made, and w is never reached.
  EXPECT_EQ(visitor.calls, (Calls{"Enter(R)", "Own(O)", "Enter(O)", "Enter(P)", "Visit(x)"}));
}

TEST(SuiteWalkTest, ANullChildIsNotAdded) {
  TestSuite root("R");
  root.AddTest(new PassingCase(u"a"));
  // Placed between two real children, so the check also shows that the walk does not end at the
  // gap: b still follows a.
  root.AddTest(nullptr);
  root.AddTest(new PassingCase(u"b"));
  RecordingVisitor visitor;
  EXPECT_TRUE(root.Accept(visitor));
  EXPECT_EQ(visitor.calls, (Calls{"Enter(R)", "Visit(a)", "Visit(b)", "Leave(R)"}));
}

}  // namespace
