// The lister: one line per selected case, in walk order, and nothing for the rest.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <Vorn/TestContext.h>
#include <Vorn/TestSuite.h>
#include <tessil/Config.h>
#include <tessil/UTF16Stream.h>

#include "Cases.h"
#include "InternalAccess.h"
#include "ListingSupport.h"
#include "OutputText.h"
#include "TestLister.h"

namespace {

using Vorn::TestContext;
using Vorn::TestLister;
using Vorn::TestSuite;
using Access = Vorn::detail::InternalAccess;
using vorn_test::PassingCase;
using vorn_test::Utf8;

// The tree:
//   root: First, S (Inner, Twin, Twin), "" (A (Case)), X.Y (Z), Last
class ListerTest : public ::testing::Test {
 protected:
  ListerTest() : root_("root") {
    // The stream member is already constructed when this body runs, although it is declared last.
    context_.SetTraceOut(out_);
    root_.AddTest(new PassingCase(u"First"));
    auto* s = new TestSuite("S");
    s->AddTest(new PassingCase(u"Inner"));
    s->AddTest(new PassingCase(u"Twin"));
    s->AddTest(new PassingCase(u"Twin"));
    root_.AddTest(s);
    auto* unnamed = new TestSuite("");
    auto* a = new TestSuite("A");
    a->AddTest(new PassingCase(u"Case"));
    unnamed->AddTest(a);
    root_.AddTest(unnamed);
    auto* dotted = new TestSuite("X.Y");
    dotted->AddTest(new PassingCase(u"Z"));
    root_.AddTest(dotted);
    root_.AddTest(new PassingCase(u"Last"));
  }

  // Lists the tree for the given selection paths and returns what was written.
  std::string List(std::initializer_list<const char16_t*> paths) {
    // Selections add up: a later path does not replace an earlier one.
    for (const char16_t* path : paths) Access::Select(context_, path);
    TestLister lister(context_);
    EXPECT_TRUE(root_.Accept(lister));
    // An empty path after the walk shows that each suite entered was also left.
    EXPECT_TRUE(lister.Path().empty());
    // The stream is not cleared and the selection stays, so a second call in the same test would
    // return the first listing's text as well.
    return Utf8(out_.str());
  }

  TestSuite root_;
  // Declared before the reference to it, since members are initialised in order of declaration.
  Access::OwnedContext owned_;
  TestContext& context_ = *owned_;
  tessil::oUTF16StringStream out_;
};

TEST_F(ListerTest, ListsEverySelectedCaseDepthFirstInTheOrderOfAdding) {
  EXPECT_EQ(List({u""}),
            "First\n"
            "S.Inner\n"
            "S.Twin\n"
            "S.Twin\n"
            "A.Case\n"
            "X.Y.Z\n"
            "Last\n");
}

TEST_F(ListerTest, ListsInTreeOrderWhateverTheOrderOfTheSelection) {
  // The paths are given back to front; the walk alone decides the order of the lines.
  EXPECT_EQ(List({u"Last", u"X.Y", u"S.Inner"}),
            "S.Inner\n"
            "X.Y.Z\n"
            "Last\n");
}

TEST_F(ListerTest, ARootLevelCaseIsListedByItsBareName) { EXPECT_EQ(List({u"first"}), "First\n"); }

TEST_F(ListerTest, ACaseBelowAnUnnamedSuiteDropsTheRepeatedSeparator) {
  // ".A" stands for root..A, the path through the unnamed suite. The line leaves out the root and
  // both separators after it.
  EXPECT_EQ(List({u".A"}), "A.Case\n");
}

TEST_F(ListerTest, TwoCasesOfTheSameNameGiveTwoLines) {
  EXPECT_EQ(List({u"s.twin"}), "S.Twin\nS.Twin\n");
}

TEST_F(ListerTest, ASelectionOfNothingWritesNothing) {
  // "Root.S" with a capital is not taken as the root but looked for below it, as root.Root.S.
  EXPECT_EQ(List({u"Missing", u"Root.S"}), "");
}

TEST_F(ListerTest, RecordsNothingAndKeepsTheSelection) {
  EXPECT_EQ(List({u"S"}), "S.Inner\nS.Twin\nS.Twin\n");
  EXPECT_TRUE(Access::Passed(context_).empty());
  EXPECT_TRUE(Access::Failed(context_).empty());
  EXPECT_FALSE(Access::Terminated(context_));
  EXPECT_EQ(Access::Selection(context_).size(), 1u);
}

TEST_F(ListerTest, EveryHookAnswersTrueWhetherOrNotTheCaseIsListed) {
  Access::Select(context_, u"");
  TestLister lister(context_);
  TestSuite suite("root");
  PassingCase testCase(u"Seen");
  EXPECT_TRUE(lister.VisitEnter(suite));
  EXPECT_TRUE(lister.Visit(testCase));
  // Resetting drops the selection, so the second visit writes nothing and "Seen" appears once, yet
  // the hook still answers true.
  Access::Reset(context_);
  EXPECT_TRUE(lister.Visit(testCase));
  EXPECT_TRUE(lister.VisitLeave(suite));
  EXPECT_EQ(Utf8(out_.str()), "Seen\n");
}

TEST_F(ListerTest, AContractViolationPassesThroughUnchanged) {
  listing_test::ContractRecorder recorder;
  TestLister lister(context_);
  TestSuite suite("NeverEntered");
  try {
    // Nothing was entered, so the path is too short to give up the name and its separator. The
    // lister lets the resulting error through.
    lister.VisitLeave(suite);
    FAIL() << "VisitLeave returned";
  } catch (const tessil::config::Error& error) {
    listing_test::ExpectInputContractError(error);
  }
  EXPECT_EQ(listing_test::ContractRecorder::Reports().size(), 1u);
}

}  // namespace
