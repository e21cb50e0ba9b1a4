// The request context: normalising and matching selections, recording results, Reset.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <Vorn/TestContext.h>
#include <tessil/Config.h>
#include <tessil/UTF16Stream.h>

#include "ContextChecks.h"
#include "InternalAccess.h"
#include "ListingSupport.h"
#include "OutputText.h"

namespace {

using Vorn::TestContext;
using Access = Vorn::detail::InternalAccess;
using vorn_test::ExpectIdle;
using vorn_test::Utf8;

// Converts the stored paths to narrow text so that the tests can compare them with plain literals.
// The set orders them, so the order of selection plays no part in the comparisons.
std::set<std::string> Selection(const TestContext& context) {
  std::set<std::string> paths;
  for (const UTF16String& path : Access::Selection(context)) paths.insert(Utf8(path));
  return paths;
}

// The check for the prefix is case-sensitive and looks at the four letters alone, without a dot:
// "rootA" stays as it is, while "Root.A" becomes "root.Root.A". Otherwise "root." is put in front
// unconditionally, so the empty path becomes "root." and "." becomes "root..".
TEST(TestContextSelectTest, PutsRootInFrontUnlessThePathBeginsWithIt) {
  const struct {
    UTF16String path;
    const char* stored;
  } rows[] = {
      {u"", "root."},         {u"A.B", "root.A.B"},
      {u"root.A", "root.A"},  {u"root", "root"},
      {u"rootA", "rootA"},    {u"Root.A", "root.Root.A"},
      {u"ROOT", "root.ROOT"}, {u"x.root.y", "root.x.root.y"},
      {u"roo", "root.roo"},   {u" root", "root. root"},
      {u".", "root.."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("path '" + Utf8(row.path) + "'");
    // A context of its own for each row leaves exactly one stored path to compare. The reference
    // below is valid only while owned lives.
    Access::OwnedContext owned;
    TestContext& context = *owned;
    Access::Select(context, row.path);
    EXPECT_EQ(Selection(context), std::set<std::string>{row.stored});
  }
}

TEST(TestContextSelectTest, KeepsEachNormalisedPathOnce) {
  Access::OwnedContext owned;
  TestContext& context = *owned;
  // Six calls leave three paths, because duplicates are judged after normalising: "A" and "root.A"
  // are the same path, as are "B" and "root.B".
  for (const char16_t* path : {u"A", u"root.A", u"A", u"B", u"root.B", u""}) {
    Access::Select(context, path);
  }
  EXPECT_EQ(Selection(context), (std::set<std::string>{"root.", "root.A", "root.B"}));
}

// A path selects any name that begins with it, with no regard for dots, so "root.A" also takes in
// "root.AB.X". Paths are normalised first: "" is stored as "root." and matches "root.A" but not
// the shorter empty name. Folding adds 0x20 to A to Z alone; applied to "@" (0x40) it would
// wrongly match "`" (0x60), and "[" (0x5B) would match "{" (0x7B).
TEST(TestContextIsSelectedTest, MatchesPrefixesOverCodeUnitsFoldingOnlyAToZ) {
  const struct {
    std::vector<UTF16String> paths;
    UTF16String qualifiedName;
    bool selected;
  } rows[] = {
      {{u"root.A"}, u"root.A.B", true},
      {{u"root.A"}, u"ROOT.a.B", true},
      {{u"root.A"}, u"root.AB.X", true},
      {{u"root.A"}, u"root.A", true},
      {{u"root.A"}, u"root.B.X", false},
      {{u"root.A"}, u"root.", false},
      {{u"root.A"}, u"", false},
      {{u""}, u"", false},
      {{u""}, u"root.A", true},
      {{u"root.a"}, u"root.A.x", true},
      {{u"Z"}, u"root.z.x", true},
      {{u"root."}, u"root.Smoke", true},
      {{u"root"}, u"rootless.Case", true},
      {{u"Root.A"}, u"root.A.B", false},
      // Only 0x41 to 0x5A fold: the units right outside that range and non-ASCII letters do not.
      {{u"@"}, u"root.`", false},
      {{u"["}, u"root.{", false},
      {{u"\u00C9t\u00E9"}, u"root.\u00E9t\u00E9.Case", false},
      {{u"\u00E9t\u00E9"}, u"root.\u00C9t\u00C9.Case", false},
      {{u"\u00C9t\u00E9"}, u"root.\u00C9T\u00E9.Case", true},
      {{u"\u0391"}, u"root.\u03B1", false},
      {{u"Parser", u"Lexer"}, u"root.lexer.Tokens", true},
      {{u"Parser", u"Lexer"}, u"root.Printer.Tokens", false},
  };
  for (const auto& row : rows) {
    Access::OwnedContext owned;
    TestContext& context = *owned;
    std::string paths;
    for (const UTF16String& path : row.paths) {
      // With several paths selected, a match with one of them is enough: "Lexer" selects
      // "root.lexer.Tokens" although "Parser" does not.
      Access::Select(context, path);
      paths += "'" + Utf8(path) + "' ";
    }
    SCOPED_TRACE("selected " + paths + "asked '" + Utf8(row.qualifiedName) + "'");
    EXPECT_EQ(Access::IsSelected(context, row.qualifiedName), row.selected);
  }
}

// Selecting nothing differs from selecting the empty path, which is stored as "root." and takes in
// everything below root.
TEST(TestContextIsSelectedTest, AnEmptySelectionSelectsNothing) {
  Access::OwnedContext owned;
  TestContext& context = *owned;
  for (const char16_t* name : {u"", u"root", u"root.", u"root.A.B"}) {
    EXPECT_FALSE(Access::IsSelected(context, name)) << Utf8(name);
  }
}

TEST(TestContextTest, StartsIdle) {
  Access::OwnedContext owned;
  const TestContext& context = *owned;
  ExpectIdle(context);
}

TEST(TestContextTest, KeepsEveryRecordingInItsOrder) {
  Access::OwnedContext owned;
  TestContext& context = *owned;
  // Unlike selections, results are not merged: a name recorded twice is listed twice, and passes
  // and failures keep separate orders.
  Access::RecordPass(context, u"root.A.One");
  Access::RecordFailure(context, u"root.A.Two");
  Access::RecordPass(context, u"root.A.One");
  Access::RecordPass(context, u"root.B");
  Access::RecordFailure(context, u"root.A.Two");
  EXPECT_EQ(Access::Passed(context),
            (std::vector<UTF16String>{u"root.A.One", u"root.A.One", u"root.B"}));
  EXPECT_EQ(Access::Failed(context), (std::vector<UTF16String>{u"root.A.Two", u"root.A.Two"}));
}

TEST(TestContextTest, FlagsRiseAndOnlyResetLowersTerminated) {
  Access::OwnedContext owned;
  TestContext& context = *owned;
  Access::SetTerminated(context);
  // The second call must leave the flag up, not toggle it.
  Access::SetTerminated(context);
  Access::SetVerbose(context, true);
  EXPECT_TRUE(Access::Terminated(context));
  EXPECT_TRUE(Access::Verbose(context));
  // Verbose can be lowered directly, and doing so must leave the terminated flag alone.
  Access::SetVerbose(context, false);
  EXPECT_FALSE(Access::Verbose(context));
  EXPECT_TRUE(Access::Terminated(context));
}

TEST(TestContextTest, ResetReturnsToIdleAndKeepsTheStream) {
  Access::OwnedContext owned;
  TestContext& context = *owned;
  tessil::oUTF16StringStream first;
  tessil::oUTF16StringStream last;
  context.SetTraceOut(first);
  // The later stream replaces the earlier one; the context refers to the caller's stream, as the
  // address check after Reset shows.
  context.SetTraceOut(last);
  Access::Select(context, u"A");
  Access::Select(context, u"root.B");
  Access::SetTerminated(context);
  Access::SetVerbose(context, true);
  // Five entries in each list make the capacities at least 5, so finding them unchanged after
  // Reset shows that clearing did not release the storage.
  for (int i = 0; i < 5; ++i) {
    Access::RecordPass(context, u"root.A.Pass");
    Access::RecordFailure(context, u"root.A.Fail");
  }
  // Read before Reset, since afterwards there would be nothing to compare with.
  const std::size_t passedCapacity = Access::Passed(context).capacity();
  const std::size_t failedCapacity = Access::Failed(context).capacity();

  Access::Reset(context);
  ExpectIdle(context);
  EXPECT_EQ(&context.TraceOut(), &last);
  // The lists keep their storage for the next request.
  EXPECT_EQ(Access::Passed(context).capacity(), passedCapacity);
  EXPECT_EQ(Access::Failed(context).capacity(), failedCapacity);
  // The selection "root.A" matched this name before Reset, so a false answer shows that the paths
  // are gone too.
  EXPECT_FALSE(Access::IsSelected(context, u"root.A.Pass"));
  // Selecting, recording and resetting write nothing to the trace stream by themselves.
  EXPECT_TRUE(last.str().empty());
}

TEST(TestContextTest, TraceOutBeforeAnyStreamIsAnInputContractViolation) {
  // Has to exist before TraceOut is called: it installs the hook and empties the reports left by
  // earlier tests, and its destructor puts the previous hook back.
  listing_test::ContractRecorder recorder;
  Access::OwnedContext owned;
  const TestContext& context = *owned;
  try {
    context.TraceOut();
    // FAIL also leaves the test, so the reports are examined only after the error was thrown.
    FAIL() << "TraceOut returned without a stream";
  } catch (const tessil::config::Error& error) {
    listing_test::ExpectInputContractError(error);
  }
  const auto& reports = listing_test::ContractRecorder::Reports();
  // An assertion rather than an expectation, because reports[0] is not valid on an empty list.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].condition, "traceOut != nullptr");
  // The file is compared as exact text, backslashes included, while the line need only be
  // positive, so it may move.
  EXPECT_EQ(reports[0].file, "..\\..\\Src\\TestContext.cpp");
  EXPECT_GT(reports[0].line, 0);
}

}  // namespace
