// The request context: normalising and matching selections, recording results, Reset.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <Vorn/TestContext.h>
#include <tessil/Config.h>
#include <tessil/UTF16Stream.h>

#include "ListingSupport.h"
#include "OutputText.h"

namespace {

using listing_test::ExpectIdle;

using Vorn::TestContext;
using vorn_test::Utf8;

std::set<std::string> Selection(const TestContext& context) {
  std::set<std::string> paths;
  for (const UTF16String& path : context.Selection()) paths.insert(Utf8(path));
  return paths;
}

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
    TestContext context;
    context.Select(row.path);
    EXPECT_EQ(Selection(context), std::set<std::string>{row.stored});
  }
}

TEST(TestContextSelectTest, KeepsEachNormalisedPathOnce) {
  TestContext context;
  for (const char16_t* path : {u"A", u"root.A", u"A", u"B", u"root.B", u""}) {
    context.Select(path);
  }
  EXPECT_EQ(Selection(context), (std::set<std::string>{"root.", "root.A", "root.B"}));
}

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
    TestContext context;
    std::string paths;
    for (const UTF16String& path : row.paths) {
      context.Select(path);
      paths += "'" + Utf8(path) + "' ";
    }
    SCOPED_TRACE("selected " + paths + "asked '" + Utf8(row.qualifiedName) + "'");
    EXPECT_EQ(context.IsSelected(row.qualifiedName), row.selected);
  }
}

TEST(TestContextIsSelectedTest, AnEmptySelectionSelectsNothing) {
  TestContext context;
  for (const char16_t* name : {u"", u"root", u"root.", u"root.A.B"}) {
    EXPECT_FALSE(context.IsSelected(name)) << Utf8(name);
  }
}

TEST(TestContextTest, StartsIdle) {
  const TestContext context;
  ExpectIdle(context);
}

TEST(TestContextTest, KeepsEveryRecordingInItsOrder) {
  TestContext context;
  context.RecordPass(u"root.A.One");
  context.RecordFailure(u"root.A.Two");
  context.RecordPass(u"root.A.One");
  context.RecordPass(u"root.B");
  context.RecordFailure(u"root.A.Two");
  EXPECT_EQ(context.Passed(), (std::vector<UTF16String>{u"root.A.One", u"root.A.One", u"root.B"}));
  EXPECT_EQ(context.Failed(), (std::vector<UTF16String>{u"root.A.Two", u"root.A.Two"}));
}

TEST(TestContextTest, FlagsRiseAndOnlyResetLowersTerminated) {
  TestContext context;
  context.SetTerminated();
  context.SetTerminated();
  context.SetVerbose(true);
  EXPECT_TRUE(context.Terminated());
  EXPECT_TRUE(context.Verbose());
  context.SetVerbose(false);
  EXPECT_FALSE(context.Verbose());
  EXPECT_TRUE(context.Terminated());
}

TEST(TestContextTest, ResetReturnsToIdleAndKeepsTheStream) {
  TestContext context;
  tessil::oUTF16StringStream first;
  tessil::oUTF16StringStream last;
  context.SetTraceOut(first);
  context.SetTraceOut(last);
  context.Select(u"A");
  context.Select(u"root.B");
  context.SetTerminated();
  context.SetVerbose(true);
  for (int i = 0; i < 5; ++i) {
    context.RecordPass(u"root.A.Pass");
    context.RecordFailure(u"root.A.Fail");
  }
  const std::size_t passedCapacity = context.Passed().capacity();
  const std::size_t failedCapacity = context.Failed().capacity();

  context.Reset();
  ExpectIdle(context);
  EXPECT_EQ(&context.TraceOut(), &last);
  // The lists keep their storage for the next request.
  EXPECT_EQ(context.Passed().capacity(), passedCapacity);
  EXPECT_EQ(context.Failed().capacity(), failedCapacity);
  EXPECT_FALSE(context.IsSelected(u"root.A.Pass"));
  EXPECT_TRUE(last.str().empty());
}

TEST(TestContextTest, TraceOutBeforeAnyStreamIsAnInputContractViolation) {
  listing_test::ContractRecorder recorder;
  const TestContext context;
  try {
    context.TraceOut();
    FAIL() << "TraceOut returned without a stream";
  } catch (const tessil::config::Error& error) {
    listing_test::ExpectInputContractError(error);
  }
  const auto& reports = listing_test::ContractRecorder::Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].condition, "traceOut != nullptr");
  EXPECT_EQ(reports[0].file, "..\\..\\Src\\TestContext.cpp");
  EXPECT_GT(reports[0].line, 0);
}

}  // namespace
