// A host's filter on the driver: a case it refuses is as one the path does not select, in
// listings, runs, run events and enumerations alike; what it is asked, and when; the selection
// rule it offers; runs of listed cases, which no filter narrows.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Vorn/TestDriver.h>
#include <Vorn/TestFailure.h>
#include <Vorn/TestFilter.h>
#include <Vorn/TestListener.h>
#include <Vorn/TestNames.h>
#include <tessil/UTF16Stream.h>

#include "Cases.h"
#include "InternalAccess.h"
#include "Listeners.h"
#include "OutputText.h"

namespace {

using Access = Vorn::detail::InternalAccess;
using vorn_test::Case;
using vorn_test::MaskTicks;
using vorn_test::Utf16;
using vorn_test::Utf8;

// Refuses the cases named, and keeps what it was told.
class RecordingFilter : public Vorn::TestFilter {
 public:
  explicit RecordingFilter(std::set<std::string> refused = {}) : refused_(std::move(refused)) {}

  void Start(const UTF16String& selection) override { calls.push_back("Start " + Utf8(selection)); }
  bool Accepts(const UTF16String& qualifiedName) override {
    calls.push_back(Utf8(qualifiedName));
    return refused_.count(Utf8(qualifiedName)) == 0;
  }

  std::vector<std::string> calls;

 private:
  std::set<std::string> refused_;
};

// Takes every other case it is offered, the first one not: it counts, and starts afresh with
// every walk.
class EveryOtherFilter : public Vorn::TestFilter {
 public:
  void Start(const UTF16String&) override { offered_ = 0; }
  bool Accepts(const UTF16String&) override { return offered_++ % 2 == 1; }

 private:
  std::size_t offered_ = 0;
};

// Takes every other case it is asked about, the first one not, counting on from walk to walk;
// keeps what it was told.
class AlternatingFilter : public Vorn::TestFilter {
 public:
  void Start(const UTF16String& selection) override { calls.push_back("Start " + Utf8(selection)); }
  bool Accepts(const UTF16String& qualifiedName) override {
    calls.push_back(Utf8(qualifiedName));
    return asked_++ % 2 == 1;
  }

  std::vector<std::string> calls;

 private:
  std::size_t asked_ = 0;
};

// Walks the selected cases when a run starts, and writes down what the walk and the run told.
class VisitingListener : public Vorn::TestListener, public Vorn::SelectedCaseVisitor {
 public:
  void OnRunStart(const Vorn::RunStart& start) override { start.VisitSelectedCases(*this); }
  void Selected(const UTF16String& qualifiedName, std::size_t) override {
    trace += "selected " + Utf8(qualifiedName) + "\n";
  }
  void OnCaseStart(const Vorn::CaseName& name) override {
    trace += "start " + Utf8(name.qualifiedName) + "\n";
  }

  std::string trace;
};

void Fail(Vorn::TestContext&) { Vorn::ThrowTestFailure("fails", "FilterTests", 1, "Execute"); }
void Crash(Vorn::TestContext&) { throw Vorn::TestError(); }

// The tree of every test, without the cases whose qualified names are left out: the tree on
// which an unfiltered request writes what a filtered one must write.
void BuildTree(Vorn::TestSuite& root, const std::set<std::string>& leftOut = {}) {
  const auto add = [&leftOut](Vorn::TestSuite* suite, const std::string& path, const char* name,
                              vorn_test::Body body) {
    if (leftOut.count(path + name) == 0) suite->AddTest(Case(name, std::move(body)));
  };
  auto* parser = new Vorn::TestSuite("Parser");
  add(parser, "root.Parser.", "t1", {});
  add(parser, "root.Parser.", "t10", Fail);
  add(parser, "root.Parser.", "t2", {});
  auto* engine = new Vorn::TestSuite("Engine");
  add(engine, "root.Engine.", "Crash", Crash);
  add(engine, "root.Engine.", "After", Fail);
  auto* tail = new Vorn::TestSuite("Tail");
  add(tail, "root.Tail.", "Last", {});
  root.AddTest(parser);
  root.AddTest(engine);
  root.AddTest(tail);
}

// The driver is process-wide: each test builds its own and ends without one.
class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override { Vorn::TestDriver::Terminate(); }
  void TearDown() override { Vorn::TestDriver::Terminate(); }

  // Builds a fresh driver over the tree without leftOut, and sets filter on it.
  Vorn::TestDriver* Fresh(const std::set<std::string>& leftOut, Vorn::TestFilter* filter) {
    Vorn::TestDriver::Terminate();
    Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
    BuildTree(Access::Root(*driver), leftOut);
    driver->SetFilter(filter);
    return driver;
  }

  // Returns the masked text of one listing ("list") or run ("run") of path, and for a run what a
  // listener heard of it: the cases selected, run and left unrun.
  static std::string Request(Vorn::TestDriver* driver, const std::string& kind,
                             const std::string& path, bool listen = true) {
    tessil::oUTF16StringStream out;
    driver->Context().SetTraceOut(out);
    vorn_test::RecordingListener listener;
    if (listen) driver->AddListener(&listener);
    if (kind == "list") {
      driver->List(Utf16(path));
    } else {
      driver->Run(Utf16(path));
    }
    driver->RemoveListener(&listener);
    return MaskTicks(Utf8(out.str())) + "--- events ---\n" + listener.Trace();
  }
};

TEST_F(FilterTest, RefusedCasesAreAsCasesThePathDoesNotSelect) {
  const struct {
    const char* path;
    std::set<std::string> refused;
  } rows[] = {
      {"", {}},
      {"", {"root.Parser.t10"}},
      // The case after the error runs once the error is refused, and its failure is counted.
      {"", {"root.Engine.Crash", "root.Tail.Last"}},
      {"Parser.t1", {"root.Parser.t10"}},
      {"Parser", {"root.Parser.t1", "root.Parser.t10", "root.Parser.t2"}},
      // A refused case after the error is neither counted nor left unrun.
      {"", {"root.Tail.Last"}},
      // A name the path does not select is not the filter's to refuse.
      {"Tail", {"root.Parser.t1"}},
  };
  for (const auto& row : rows) {
    for (const std::string kind : {"list", "run"}) {
      SCOPED_TRACE(kind + " '" + row.path + "'");
      RecordingFilter filter(row.refused);
      const std::string filtered = Request(Fresh({}, &filter), kind, row.path);
      const std::string expected = Request(Fresh(row.refused, nullptr), kind, row.path);
      EXPECT_EQ(filtered, expected);
    }
  }
}

TEST_F(FilterTest, AFilterThatCountsDecidesAlikeInEveryWalkOfARun) {
  // Of t1, t10, t2, Crash, After and Last it takes t10, Crash and Last: the run ends at Crash,
  // and the walks that count the selection and find the unrun cases must take the same ones.
  EveryOtherFilter filter;
  const std::string filtered = Request(Fresh({}, &filter), "run", "");
  const std::string expected =
      Request(Fresh({"root.Parser.t1", "root.Parser.t2", "root.Engine.After"}, nullptr), "run", "");
  EXPECT_EQ(filtered, expected);
  EXPECT_NE(expected.find("3 selected"), std::string::npos) << expected;
  EXPECT_NE(expected.find("unrun root.Tail.Last"), std::string::npos) << expected;
}

TEST_F(FilterTest, IsAskedOnceForEachCaseThePathSelectsInWalkOrderAfterEachStart) {
  RecordingFilter filter({"root.Parser.t2"});
  Vorn::TestDriver* driver = Fresh({}, &filter);
  Request(driver, "list", "parser.T1", false);
  EXPECT_EQ(filter.calls, (std::vector<std::string>{"Start root.parser.T1", "root.Parser.t1",
                                                    "root.Parser.t10"}));

  // A run that an error ends asks for nothing after it.
  filter.calls.clear();
  Request(driver, "run", "root", false);
  EXPECT_EQ(filter.calls,
            (std::vector<std::string>{"Start root", "root.Parser.t1", "root.Parser.t10",
                                      "root.Parser.t2", "root.Engine.Crash"}));

  filter.calls.clear();
  Request(driver, "run", "", false);
  Request(driver, "list", "Tail", false);
  EXPECT_EQ(filter.calls, (std::vector<std::string>{
                              "Start root.", "root.Parser.t1", "root.Parser.t10", "root.Parser.t2",
                              "root.Engine.Crash", "Start root.Tail", "root.Tail.Last"}));

  // With a listener the run walks the tree twice more: to count the selection before the run,
  // and to find the cases the error left unrun after it. Each walk starts the filter afresh.
  filter.calls.clear();
  Request(driver, "run", "Engine", true);
  EXPECT_EQ(filter.calls,
            (std::vector<std::string>{"Start root.Engine", "root.Engine.Crash", "root.Engine.After",
                                      "Start root.Engine", "root.Engine.Crash", "Start root.Engine",
                                      "root.Engine.Crash", "root.Engine.After"}));
}

TEST_F(FilterTest, ARunTakesTheCasesItsListenersWalkFoundAskingNothingAgain) {
  AlternatingFilter filter;
  Vorn::TestDriver* driver = Fresh({}, &filter);
  VisitingListener listener;
  driver->AddListener(&listener);
  tessil::oUTF16StringStream out;
  driver->Context().SetTraceOut(out);
  driver->Run(Utf16("Parser"));
  driver->RemoveListener(&listener);
  const std::string ran = MaskTicks(Utf8(out.str()));
  EXPECT_EQ(filter.calls, (std::vector<std::string>{"Start root.Parser", "root.Parser.t1",
                                                    "root.Parser.t10", "root.Parser.t2"}));
  EXPECT_EQ(listener.trace, "selected root.Parser.t10\nstart root.Parser.t10\n");
  // The run is that of a tree holding only the case the walk took.
  EXPECT_EQ(ran + "--- events ---\n",
            Request(Fresh({"root.Parser.t1", "root.Parser.t2"}, nullptr), "run", "Parser", false));
}

TEST_F(FilterTest, StaysSetUntilRemovedOrTheDriverGoes) {
  RecordingFilter filter({"root.Tail.Last"});
  Vorn::TestDriver* driver = Fresh({}, &filter);
  const std::string unfiltered = Request(Fresh({}, nullptr), "list", "Tail");
  driver = Fresh({}, &filter);
  EXPECT_EQ(driver->Filter(), &filter);
  const std::string refused = Request(driver, "list", "Tail");
  EXPECT_NE(refused, unfiltered);
  // Each request ends with the context's Reset; the filter is the host's setting and stays.
  EXPECT_EQ(Request(driver, "list", "Tail"), refused);

  driver->SetFilter(nullptr);
  EXPECT_EQ(driver->Filter(), nullptr);
  EXPECT_EQ(Request(driver, "list", "Tail"), unfiltered);

  driver->SetFilter(&filter);
  Vorn::TestDriver::Terminate();
  EXPECT_EQ(Vorn::TestDriver::Instance()->Filter(), nullptr);
}

TEST_F(FilterTest, AnEnumerationFindsTheCasesTheListingShows) {
  for (const char* path : {"", "parser.T1", "Engine", "Nope", "root.Tail"}) {
    for (const bool filtered : {false, true}) {
      SCOPED_TRACE(std::string(path) + (filtered ? " filtered" : ""));
      RecordingFilter filter({"root.Parser.t10", "root.Engine.After"});
      Vorn::TestDriver* driver = Fresh({}, filtered ? &filter : nullptr);
      std::string shown;
      for (const Vorn::CaseInfo& info : driver->EnumerateCases(Utf16(path))) {
        EXPECT_EQ(Utf8(info.name.SuitePath()) + "." + Utf8(info.name.name),
                  Utf8(info.name.qualifiedName));
        // A case written as a class has no known place.
        EXPECT_EQ(info.file, "");
        EXPECT_EQ(info.line, 0);
        shown += Utf8(info.name.DisplayName()) + "\n";
      }
      const std::string listing = Request(driver, "list", path, false);
      const std::size_t begin = listing.find('\n', listing.find('\n') + 1) + 1;
      EXPECT_EQ(shown + "\n--- events ---\n", listing.substr(begin));
    }
  }
}

TEST_F(FilterTest, ARunOfListedCasesRunsThoseNamesExactlyInTreeOrderUnfiltered) {
  RecordingFilter filter({"root.Parser.t1", "root.Parser.t2"});
  Vorn::TestDriver* driver = Fresh({}, &filter);
  tessil::oUTF16StringStream out;
  driver->Context().SetTraceOut(out);
  vorn_test::RecordingListener registered;
  vorn_test::RecordingListener given;
  driver->AddListener(&registered);
  // A name is matched whole and with its letter case; names of no case are passed over.
  const std::vector<UTF16String> names = {u"root.Tail.Last", u"root.Parser.t2", u"root.parser.t1",
                                          u"root.Parser",    u"root.Parser.t1", u"root.Nope"};
  // The enumeration of the list finds what the run runs.
  std::string found;
  for (const Vorn::CaseInfo& info : driver->EnumerateCases(names)) {
    found += Utf8(info.name.qualifiedName) + ";";
  }
  EXPECT_EQ(found, "root.Parser.t1;root.Parser.t2;root.Tail.Last;");
  driver->RunCases(names, {nullptr, &given});
  const std::string heading =
      "Running tests (root.Tail.Last root.Parser.t2 root.parser.t1 root.Parser root.Parser.t1 "
      "root.Nope):";
  EXPECT_EQ(MaskTicks(Utf8(out.str())),
            heading + "\n" + std::string(heading.size(), '-') + "\n" +
                "Running: Parser.t1\nTest: root.Parser.t1\nElapsed Time: N clock ticks.\n\n"
                "Running: Parser.t2\nTest: root.Parser.t2\nElapsed Time: N clock ticks.\n\n"
                "Running: Tail.Last\nTest: root.Tail.Last\nElapsed Time: N clock ticks.\n\n\n"
                "Test Summary:\n    3 test(s) were run.\n    0 test(s) failed.\n");
  EXPECT_EQ(registered.Trace(), "");
  EXPECT_EQ(filter.calls, std::vector<std::string>());
  const std::string trace = given.Trace();
  EXPECT_EQ(trace.substr(0, trace.find('\n')),
            "run root.Tail.Last root.Parser.t2 root.parser.t1 root.Parser root.Parser.t1 "
            "root.Nope as root.Tail.Last root.Parser.t2 root.parser.t1 root.Parser "
            "root.Parser.t1 root.Nope, 3 selected");

  // Without listeners of its own the run's events go to the registered ones, and the next
  // request selects by its path and the filter again.
  driver->RunCases({u"root.Engine.Crash"});
  EXPECT_NE(registered.Trace().find("end root.Engine.Crash (Crash in root.Engine) error"),
            std::string::npos)
      << registered.Trace();
  driver->RemoveListener(&registered);
  // The listing is taken before Fresh ends this driver.
  const std::string listing = Request(driver, "list", "Parser");
  EXPECT_EQ(listing,
            Request(Fresh({"root.Parser.t1", "root.Parser.t2"}, nullptr), "list", "Parser"));
}

TEST(TestNamesTest, NamesTheRootAndShowsAndSplitsQualifiedNames) {
  EXPECT_STREQ(Vorn::TestNames::RootName(), "root");
  EXPECT_TRUE(Vorn::TestNames::BeginsWithRoot(u"rootkit"));
  EXPECT_FALSE(Vorn::TestNames::BeginsWithRoot(u"Root"));
  EXPECT_FALSE(Vorn::TestNames::BeginsWithRoot(u"roo"));
  EXPECT_EQ(Vorn::TestNames::Fold(u'Q'), u'q');
  EXPECT_EQ(Vorn::TestNames::Fold(u'\u00C9'), u'\u00C9');
  EXPECT_EQ(Vorn::TestNames::Fold(u'['), u'[');
  const struct {
    const char16_t* suitePath;
    std::size_t displayStart;
  } paths[] = {{u"root.Parser.", 5}, {u"root.", 5}, {u"", 0}, {u"root..A.", 6}, {u"root..", 6}};
  for (const auto& row : paths) {
    EXPECT_EQ(Vorn::TestNames::DisplayStart(row.suitePath), row.displayStart)
        << Utf8(row.suitePath);
  }
  const struct {
    const char16_t* qualifiedName;
    const char16_t* name;
    const char* suitePath;
    const char* displayName;
  } names[] = {
      {u"root.Parser.Overflow", u"Overflow", "root.Parser", "Parser.Overflow"},
      {u"root.Smoke", u"Smoke", "root", "Smoke"},
      {u"root.X.Y.a.b", u"a.b", "root.X.Y", "X.Y.a.b"},
      {u"root..A.Case", u"Case", "root..A", "A.Case"},
      {u"Bare", u"Bare", "", "Bare"},
  };
  for (const auto& row : names) {
    const Vorn::CaseName name{row.qualifiedName, row.name};
    EXPECT_EQ(Utf8(name.SuitePath()), row.suitePath) << Utf8(row.qualifiedName);
    EXPECT_EQ(Utf8(name.DisplayName()), row.displayName) << Utf8(row.qualifiedName);
  }
}

TEST(TestFilterRuleTest, NormalisesAsTheRequestsDo) {
  const struct {
    const char16_t* path;
    const char* selection;
  } rows[] = {{u"", "root."},      {u"A.B", "root.A.B"},       {u"root", "root"},
              {u"rootA", "rootA"}, {u"Root.A", "root.Root.A"}, {u"x.root", "root.x.root"}};
  for (const auto& row : rows) {
    EXPECT_EQ(Utf8(Vorn::TestFilter::Normalise(row.path)), row.selection) << Utf8(row.path);
  }
}

TEST(TestFilterRuleTest, SelectsByFoldedPrefixOrByWholeSegments) {
  const struct {
    const char16_t* selection;
    const char16_t* name;
    bool prefix;
    bool whole;
  } rows[] = {
      {u"root.S.t1", u"root.S.t1", true, true},
      {u"root.S.t1", u"root.S.t10", true, false},
      {u"root.S.t1", u"root.S.t1.x", true, true},
      {u"root.s.T1", u"root.S.t1", true, true},
      {u"root.S.", u"root.S.t10", true, true},
      {u"root.S", u"root.SX.t", true, false},
      {u"root.", u"root.A.b", true, true},
      {u"root", u"root.A.b", true, true},
      {u"root", u"rootless.A", true, false},
      {u"root.S.t1", u"root.S.t", false, false},
      {u"root.\u00C9", u"root.\u00E9", false, false},
      {u"root.A", u"", false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.selection) + " / " + Utf8(row.name));
    EXPECT_EQ(Vorn::TestFilter::Selects(row.selection, row.name, false), row.prefix);
    EXPECT_EQ(Vorn::TestFilter::Selects(row.selection, row.name, true), row.whole);
  }
}

TEST(TestFilterRuleTest, MatchesWildcardsOverTheWholeNameOrASuiteAboveTheCase) {
  const struct {
    const char16_t* pattern;
    const char16_t* name;
    bool matches;
  } rows[] = {
      {u"root.S.t1", u"root.S.t1", true},
      {u"root.S.t1", u"root.S.t10", false},
      {u"root.S", u"root.S.t1", true},
      {u"root.S", u"root.SX.t1", false},
      {u"root.S.", u"root.S.t1", false},
      {u"root.S.*", u"root.S.t1", true},
      {u"root.S.*", u"root.S.", true},
      {u"root.S*", u"root.SX.t1", true},
      {u"root.*1", u"root.S.t1", true},
      {u"root.*1", u"root.S.t10", false},
      {u"root.*t1*", u"root.S.t10.x", true},
      {u"root.*.t1", u"root.A.B.t1", true},
      {u"root.*Overflow*", u"root.Parser.IntOverflowHigh", true},
      {u"root.*Overflow*", u"root.Parser.Underflow", false},
      {u"root.S.t?", u"root.S.t1", true},
      {u"root.S.t?", u"root.S.t10", false},
      {u"root.S?t1", u"root.S.t1", true},
      {u"root.?", u"root.", false},
      {u"root.**a*?", u"root.xab", true},
      {u"root.*a*b*c", u"root.aXbXbXc", true},
      {u"root.*a*b*c", u"root.aXbXbXcX", false},
      {u"root.a*", u"root.a*b", true},
      {u"ROOT.s.T1", u"root.S.t1", true},
      {u"root.\u00C9", u"root.\u00E9", false},
      {u"root.*", u"", false},
      {u"*", u"", true},
      {u"", u"", true},
      {u"", u"root.S.t1", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Vorn::TestNames::Matches(row.pattern, row.name), row.matches)
        << Utf8(row.pattern) << " / " << Utf8(row.name);
  }
}

}  // namespace
