// Qualified paths: the tokenizer, the display path and the path a qualifier keeps during a walk.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <Vorn/TestSuite.h>
#include <tessil/Config.h>

#include "Cases.h"
#include "ListingSupport.h"
#include "OutputText.h"
#include "PathTokenizer.h"
#include "TestQualifier.h"

namespace {

using listing_test::ContractRecorder;
using listing_test::ContractReport;
using Vorn::PathTokenizer;
using Vorn::TestCaseBase;
using Vorn::TestQualifier;
using Vorn::TestSuite;
using vorn_test::PassingCase;
using vorn_test::Utf8;

// Writes down the path after every hook, and for every case its qualified name and display path.
class PathRecorder : public TestQualifier {
 public:
  // A false visit answer makes a suite stop visiting its children; the answers of the enter and
  // leave hooks are not affected.
  explicit PathRecorder(bool visitAnswer = true) : visitAnswer_(visitAnswer) {}

  bool VisitEnter(TestSuite& suite) override {
    // The base hook runs before the entry is logged, so the log shows the path after the step. If
    // the base throws, nothing is logged, which the contract tests rely on.
    const bool answer = TestQualifier::VisitEnter(suite);
    log.push_back("Enter " + Utf8(Path()) + (answer ? "" : " false"));
    return answer;
  }
  bool Visit(TestCaseBase& testCase) override {
    // The path does not change at a case, so the qualified name is the current path followed by
    // the case's name.
    log.push_back("Visit " + Utf8(QualifiedName(testCase)) + " shown " + Utf8(DisplayPath()));
    return visitAnswer_;
  }
  bool VisitLeave(TestSuite& suite) override {
    const bool answer = TestQualifier::VisitLeave(suite);
    log.push_back("Leave " + Utf8(Path()) + (answer ? "" : " false"));
    return answer;
  }

  // Puts the walk at path without entering suites; the display path is left as it was.
  void SetPath(const UTF16String& path) { path_ = path; }

  std::vector<std::string> log;

 private:
  bool visitAnswer_;
};

using Log = std::vector<std::string>;

std::vector<std::string> Tokens(const UTF16String& source, const UTF16String& delimiters,
                                bool skipRepeated) {
  PathTokenizer tokenizer(source, delimiters, skipRepeated);
  std::vector<std::string> tokens;
  // The position is tested before each token, and an empty source still yields one empty token
  // because it does not start out exhausted. The cap of eight ends the loop for a tokenizer that
  // makes no progress; the check below then reports it.
  for (int i = 0; i < 8 && tokenizer.Position() != UTF16String::npos; ++i) {
    tokens.push_back(Utf8(tokenizer.NextToken()));
  }
  EXPECT_EQ(tokenizer.Position(), UTF16String::npos) << "not exhausted after 8 tokens";
  // Asking again after the end is allowed and gives an empty token.
  EXPECT_EQ(Utf8(tokenizer.NextToken()), "") << "a token after exhaustion";
  return tokens;
}

// A delimiter at the very end adds no empty token. Between tokens a repeat gives an empty one
// unless repeats are skipped: "root..A." splits into root and A with skipping, and into root, an
// empty token and A without. A leading delimiter still ends an empty first token, so "..a" gives
// an empty token and a. With no delimiters the whole source is one token.
TEST(PathTokenizerTest, SplitsAtEachDelimiterUntilExhausted) {
  const struct {
    UTF16String source;
    UTF16String delimiters;
    bool skipRepeated;
    std::vector<std::string> tokens;
  } rows[] = {
      {u"root.A.B.", u".", true, {"root", "A", "B"}},
      {u"root..A.", u".", true, {"root", "A"}},
      {u"root..A.", u".", false, {"root", "", "A"}},
      {u"a.b", u".", false, {"a", "b"}},
      {u"a,b.c", u",.", false, {"a", "b", "c"}},
      // Repeats are skipped only where a single unit equals the whole delimiter text.
      {u"a.,b", u",.", true, {"a", "", "b"}},
      {u"..a", u".", true, {"", "a"}},
      {u"root.A", u"", true, {"root.A"}},
      {u"", u".", true, {""}},
      {u"root", u".", true, {"root"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("'" + Utf8(row.source) + "' at '" + Utf8(row.delimiters) + "'" +
                 (row.skipRepeated ? " skipping repeats" : ""));
    EXPECT_EQ(Tokens(row.source, row.delimiters, row.skipRepeated), row.tokens);
  }
}

TEST(PathTokenizerTest, TheDelimitersCanChangeBetweenTokens) {
  const UTF16String source(u"root.A.B.");
  PathTokenizer tokenizer(source, u".", true);
  EXPECT_EQ(Utf8(tokenizer.NextToken()), "root");
  // With the delimiters cleared, the rest of the source comes out as one token, separators
  // included.
  tokenizer.SetDelimiters(u"");
  EXPECT_EQ(Utf8(tokenizer.NextToken()), "A.B.");
  EXPECT_EQ(tokenizer.Position(), UTF16String::npos);
}

// Each row enters ("+name") and leaves ("-name") suites in turn; the display path must follow
// the path after every step, leaving included.
TEST(TestQualifierTest, TheDisplayPathDropsTheFirstComponentAndTheSeparatorsAfterIt) {
  const struct {
    std::vector<std::string> steps;
    UTF16String path;
    const char* display;
  } rows[] = {
      {{"+root", "+Parser", "+Numbers"}, u"root.Parser.Numbers.", "Parser.Numbers."},
      {{"+root"}, u"root.", ""},
      {{}, u"", ""},
      {{"+root", "+", "+A"}, u"root..A.", "A."},
      {{"+root", "+"}, u"root..", ""},
      {{"+root", "+", "+", "+A.", "+B"}, u"root...A..B.", "A..B."},
      {{"+root", "+X.Y"}, u"root.X.Y.", "X.Y."},
      {{"+other", "+A"}, u"other.A.", "A."},
      {{"+", "+A"}, u".A.", "A."},
      {{"+root", "+A", "+B", "-B"}, u"root.A.", "A."},
      {{"+root", "+A", "-A"}, u"root.", ""},
      {{"+root", "+A", "-A", "-root"}, u"", ""},
      {{"+root", "+", "+A", "-A"}, u"root..", ""},
      // Leaving cuts by length only, so a path without a final separator can come about.
      {{"+root", "-"}, u"root", ""},
      {{"+root", "+AB", "-X"}, u"root.A", "A"},
  };
  for (const auto& row : rows) {
    std::string trace;
    for (const std::string& step : row.steps) trace += " " + step;
    SCOPED_TRACE("steps" + trace);
    PathRecorder qualifier;
    std::vector<std::unique_ptr<TestSuite>> suites;
    for (const std::string& step : row.steps) {
      // The sign is cut off and the rest is the name, so "-" alone leaves an unnamed suite and
      // removes just one separator. Suites are kept until the row's checks are done.
      suites.emplace_back(new TestSuite(step.substr(1)));
      if (step[0] == '+') {
        qualifier.VisitEnter(*suites.back());
      } else {
        qualifier.VisitLeave(*suites.back());
      }
    }
    // Leaving removes the name's length plus one. After "+root" and "+AB" the path is "root.AB.",
    // and "-X" takes two units off it, leaving "root.A", which is displayed as "A". Only
    // separators directly after the first component are dropped: "root...A..B." is displayed as
    // "A..B.".
    EXPECT_EQ(qualifier.Path(), row.path);
    EXPECT_EQ(Utf8(qualifier.DisplayPath()), row.display);
  }
}

TEST(TestQualifierTest, ThePathFollowsTheWalkAndNamesEveryCase) {
  TestSuite root("root");
  auto* a = new TestSuite("A");
  auto* b = new TestSuite("B");
  b->AddTest(new PassingCase(u"c"));
  a->AddTest(b);
  a->AddTest(new PassingCase(u"d"));
  root.AddTest(a);
  root.AddTest(new PassingCase(u"Smoke"));

  PathRecorder qualifier;
  EXPECT_TRUE(root.Accept(qualifier));
  // Leaving B brings back both paths, so d is shown under A. Smoke lies directly in the root,
  // where the display path is empty.
  EXPECT_EQ(qualifier.log,
            (Log{"Enter root.", "Enter root.A.", "Enter root.A.B.", "Visit root.A.B.c shown A.B.",
                 "Leave root.A.", "Visit root.A.d shown A.", "Leave root.",
                 "Visit root.Smoke shown ", "Leave "}));
}

TEST(TestQualifierTest, NamesAreTakenAsTheyAre) {
  TestSuite root("root");
  auto* unnamed = new TestSuite("");
  auto* a = new TestSuite("A");
  a->AddTest(new PassingCase(u"Case"));
  unnamed->AddTest(a);
  auto* dotted = new TestSuite("X.Y");
  dotted->AddTest(new PassingCase(u"Z"));
  root.AddTest(unnamed);
  root.AddTest(dotted);
  root.AddTest(new PassingCase(u""));

  PathRecorder qualifier;
  root.Accept(qualifier);
  // An empty name still adds its separator, and a dot within a name is neither escaped nor split.
  // The case without a name therefore has the bare path "root." as its qualified name.
  EXPECT_EQ(qualifier.log,
            (Log{"Enter root.", "Enter root..", "Enter root..A.", "Visit root..A.Case shown A.",
                 "Leave root..", "Leave root.", "Enter root.X.Y.", "Visit root.X.Y.Z shown X.Y.",
                 "Leave root.", "Visit root. shown ", "Leave "}));
}

TEST(TestQualifierTest, ACaseVisitedOutsideAnySuiteHasItsBareName) {
  PassingCase testCase(u"Alone");
  PathRecorder qualifier;
  // Accepting the case directly calls no enter hook, so the path is still empty when the name is
  // built.
  EXPECT_TRUE(testCase.Accept(qualifier));
  EXPECT_EQ(qualifier.log, (Log{"Visit Alone shown "}));
}

// The qualifier's own hooks answer true, so a suite whose children stopped still lets its
// parent go on with the next sibling.
TEST(TestQualifierTest, EnterAndLeaveAnswerTrueEvenWhenTheChildrenStopped) {
  TestSuite root("root");
  auto* first = new TestSuite("First");
  first->AddTest(new PassingCase(u"a"));
  first->AddTest(new PassingCase(u"b"));
  auto* second = new TestSuite("Second");
  second->AddTest(new PassingCase(u"c"));
  root.AddTest(first);
  root.AddTest(second);

  // The false answer after a keeps b from being visited. First is left all the same, and the true
  // from that leave becomes First's own answer, so the root goes on to Second.
  PathRecorder qualifier(false);
  EXPECT_TRUE(root.Accept(qualifier));
  EXPECT_EQ(
      qualifier.log,
      (Log{"Enter root.", "Enter root.First.", "Visit root.First.a shown First.", "Leave root.",
           "Enter root.Second.", "Visit root.Second.c shown Second.", "Leave root.", "Leave "}));
}

// Leaving cuts by length only: a suite of another name but the same length leaves cleanly.
TEST(TestQualifierTest, LeavingCutsTheLengthOfTheNameAndTheSeparator) {
  TestSuite ab("AB");
  TestSuite xy("XY");
  TestSuite empty("");
  PathRecorder qualifier;
  qualifier.VisitEnter(ab);
  qualifier.VisitEnter(empty);
  // "AB.." has four units. Leaving XY removes three of them and keeps "A"; leaving the unnamed
  // suite then removes the last one.
  qualifier.VisitLeave(xy);
  qualifier.VisitLeave(empty);
  EXPECT_EQ(qualifier.log, (Log{"Enter AB.", "Enter AB..", "Leave A", "Leave "}));
}

// The path must hold at least the name's length plus one for the separator. An unnamed suite thus
// needs one unit and fails on an empty path, "Long" needs five where "A." has two, and "root.."
// needs seven where "root." has five.
TEST(TestQualifierTest, LeavingMoreThanThePathHoldsIsAnInputContractViolation) {
  const struct {
    UTF16String path;
    const char* suite;
  } rows[] = {
      {u"", "A"},
      {u"", ""},
      {u"A.", "Long"},
      {u"root.", "root.."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("path '" + Utf8(row.path) + "' leaving '" + row.suite + "'");
    // A recorder of its own for each row, since exactly one report is expected from each.
    ContractRecorder recorder;
    TestSuite suite(row.suite);
    PathRecorder qualifier;
    qualifier.SetPath(row.path);
    try {
      qualifier.VisitLeave(suite);
      ADD_FAILURE() << "VisitLeave returned";
    } catch (const tessil::config::Error& error) {
      listing_test::ExpectInputContractError(error);
    }
    // The report is compared down to its condition text, file and number, so a change to any of
    // them shows up here.
    EXPECT_EQ(ContractRecorder::Reports(),
              (std::vector<ContractReport>{
                  {"PathEndsWith(inTestSuite)", "..\\..\\Src\\TestQualifier.cpp", 67}}));
    // The length is checked before anything is cut, so a refused leave keeps the path whole.
    EXPECT_EQ(qualifier.Path(), row.path);
    EXPECT_TRUE(qualifier.log.empty());
  }
}

TEST(TestQualifierTest, AViolationLeavesTheWholeWalk) {
  // A suite that leaves its parent's path behind: its walk starts with a leave of its own.
  struct LeaveFirst : TestSuite {
    // The name's length matters: "Rogue" and a separator need six units and "root." has five. A
    // name of four letters or fewer would be cut from the parent's path without an error.
    LeaveFirst() : TestSuite("Rogue") {}
    bool Accept(Vorn::TestVisitor& visitor) override {
      visitor.VisitLeave(*this);
      return TestSuite::Accept(visitor);
    }
  };
  TestSuite root("root");
  root.AddTest(new LeaveFirst);
  root.AddTest(new PassingCase(u"after"));

  ContractRecorder recorder;
  PathRecorder qualifier;
  EXPECT_THROW(root.Accept(qualifier), tessil::config::Error);
  // The error ends the walk at once: the case after the rogue suite is not visited and the root is
  // not left, so its path remains.
  EXPECT_EQ(qualifier.log, (Log{"Enter root."}));
  EXPECT_EQ(Utf8(qualifier.Path()), "root.");
  EXPECT_EQ(ContractRecorder::Reports().size(), 1u);
}

}  // namespace
