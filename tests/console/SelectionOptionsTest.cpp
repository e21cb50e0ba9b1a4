// The console's selection options, each alone and together: which cases a line lists once the
// command line is parsed, over a tree of macro cases and hand-written cases, some of them tagged.
//
// The tree:
//   Db       Query [slow][db], Connect [db]                     (VORN_TEST)
//   Hand     Tagged [Slow][hand], Plain                         (hand-written)
//   Legacy   ParseOverflow [slow]                               (VORN_TEST_F)
//   Parser   IntOverflow, Underflow [fast], t1, t10             (VORN_TEST)
//   Table    a [table], b [table]                               (VORN_TEST_TABLE)
#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Vorn/VornUnitTesting.h>

#include "ConsoleOptions.h"
#include "OutputText.h"
#include "SelectionFilter.h"

namespace {

struct Connection {
  bool open = true;
};

struct TableRow {
  const char* name;
};

const TableRow kRows[] = {{"a"}, {"b"}};

VORN_TEST("Db", Query, "[slow][db]") {}
VORN_TEST("Db", Connect, "[db]") {}
// Disabled, so no row lists it; with its tags all the same.
VORN_DISABLED_TEST("Db", Old, "[slow][db]") {}
VORN_TEST_F(Connection, "Legacy", ParseOverflow, "[slow]") { VORN_CHECK(open); }
VORN_TEST("Parser", IntOverflow) {}
VORN_TEST("Parser", Underflow, "[fast]") {}
VORN_TEST("Parser", t1) {}
VORN_TEST("Parser", t10) {}
VORN_TEST_TABLE("Table", kRows, row, "[table]") {}

class Tagged : public Vorn::TestCaseBase, public Vorn::TestTags {
 public:
  Tagged() : Vorn::TestCaseBase("Tagged") {}
  std::string_view Tags() const override { return "[Slow][hand]"; }
  void Execute(Vorn::TestContext&) override {}
};

class Plain : public Vorn::TestCaseBase {
 public:
  Plain() : Vorn::TestCaseBase("Plain") {}
  void Execute(Vorn::TestContext&) override {}
};

Vorn::Test* MakeHand() {
  auto* suite = new Vorn::TestSuite("Hand");
  suite->AddTest(new Tagged);
  suite->AddTest(new Plain);
  return suite;
}

const Vorn::TestRegistration kHand("Hand", &MakeHand);

// The tree is installed once; each request sets the filter and the seed the options ask for, then
// removes them.
class SelectionOptionsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Vorn::TestRegistry::InstallRegisteredTests(); }

  // Returns what request ("list" or "run") writes for path under the options, with their filter
  // and their seed (or none) set on the driver; or the usage error they give.
  static std::string Request(const std::vector<std::string>& arguments, const std::string& kind,
                             const std::string& path) {
    std::vector<std::string> commandLine = {"vorn-console"};
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    vorn_console::ConsoleOptions options;
    std::ostringstream out;
    std::ostringstream errors;
    if (vorn_console::ParseOptions(commandLine, options, out, errors)) return errors.str();
    std::optional<vorn_console::SelectionFilter> filter =
        vorn_console::SelectionFilter::FromOptions(options);
    Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
    driver->SetFilter(filter ? &*filter : nullptr);
    driver->SetShuffle(options.seed ? std::optional<std::uint64_t>(*options.seed) : std::nullopt);
    tessil::oUTF16StringStream output;
    driver->Context().SetTraceOut(output);
    if (kind == "list") {
      driver->List(vorn_test::Utf16(path));
    } else {
      driver->Run(vorn_test::Utf16(path));
    }
    driver->SetFilter(nullptr);
    driver->SetShuffle(std::nullopt);
    return vorn_test::Utf8(output.str());
  }

  // Returns the listing of path under the options, or the usage error they give.
  static std::string List(const std::vector<std::string>& arguments, const std::string& path) {
    return Request(arguments, "list", path);
  }

  // Returns the display names of the cases a run of path under the options runs, in order.
  static std::vector<std::string> RunOrder(const std::vector<std::string>& arguments,
                                           const std::string& path) {
    std::vector<std::string> names;
    std::istringstream lines(Request(arguments, "run", path));
    const std::string running = "Running: ";
    for (std::string line; std::getline(lines, line);) {
      if (line.compare(0, running.size(), running) == 0) names.push_back(line.substr(9));
    }
    return names;
  }

  // Returns the whole text of a listing of path that shows the names.
  static std::string Listing(const std::string& path, const std::vector<std::string>& names) {
    const std::string heading =
        path.empty() ? "Installed tests:" : "Installed tests (" + path + "):";
    std::string text = heading + "\n" + std::string(heading.size(), '-') + "\n";
    for (const std::string& name : names) text += name + "\n";
    return text + "\n";
  }
};

TEST_F(SelectionOptionsTest, EachOptionAloneAndTogetherListsTheCasesLeft) {
  const struct {
    std::vector<std::string> arguments;
    const char* path;
    std::vector<std::string> names;
  } rows[] = {
      {{},
       "",
       {"Db.Query", "Db.Connect", "Hand.Tagged", "Hand.Plain", "Legacy.ParseOverflow",
        "Parser.IntOverflow", "Parser.Underflow", "Parser.t1", "Parser.t10", "Table.a", "Table.b"}},
      // Filters: wildcards over the display form or the root form, any of several, folded.
      {{"--filter", "*Overflow*"}, "", {"Legacy.ParseOverflow", "Parser.IntOverflow"}},
      {{"--filter", "root.parser.t?"}, "", {"Parser.t1"}},
      {{"--filter", "Parser.t1*", "--filter", "Db.*"},
       "",
       {"Db.Query", "Db.Connect", "Parser.t1", "Parser.t10"}},
      // A filter that names a suite takes its cases; a part of a segment is no suite.
      {{"--filter", "Hand"}, "", {"Hand.Tagged", "Hand.Plain"}},
      {{"--filter", "Han"}, "", {}},
      // Negative filters leave out what they match, alone or after the patterns that take.
      {{"--filter", "-Parser", "--filter", "-*.?"},
       "",
       {"Db.Query", "Db.Connect", "Hand.Tagged", "Hand.Plain", "Legacy.ParseOverflow"}},
      {{"--filter", "*Overflow*", "--filter", "-Legacy"}, "", {"Parser.IntOverflow"}},
      // Tags on macro cases, hand-written cases and table rows; any of several; folded.
      {{"--tag", "slow"}, "", {"Db.Query", "Hand.Tagged", "Legacy.ParseOverflow"}},
      {{"--tag", "[db]", "--tag", "TABLE"}, "", {"Db.Query", "Db.Connect", "Table.a", "Table.b"}},
      {{"--tag", "hand"}, "", {"Hand.Tagged"}},
      {{"--tag", "none"}, "", {}},
      {{"--exclude-tag", "slow", "--exclude-tag", "table"},
       "",
       {"Db.Connect", "Hand.Plain", "Parser.IntOverflow", "Parser.Underflow", "Parser.t1",
        "Parser.t10"}},
      {{"--tag", "db", "--exclude-tag", "slow"}, "", {"Db.Connect"}},
      // With the path, --exact and --exclude.
      {{"--filter", "*Overflow*"}, "Parser", {"Parser.IntOverflow"}},
      {{"--exact", "--filter", "*t1*"}, "Parser.t1", {"Parser.t1"}},
      {{"--filter", "*t1*"}, "Parser.t1", {"Parser.t1", "Parser.t10"}},
      {{"--exclude", "Parser.t1", "--filter", "Parser.*"},
       "",
       {"Parser.IntOverflow", "Parser.Underflow"}},
      {{"--tag", "slow", "--exclude", "Db"}, "", {"Hand.Tagged", "Legacy.ParseOverflow"}},
      {{"--tag", "slow", "--filter", "-Hand"}, "Db", {"Db.Query"}},
      // The shard deals out what every other option left, so the shards of it part it.
      {{"--filter", "Parser.*", "--exclude-tag", "fast", "--shard", "0/2"},
       "",
       {"Parser.IntOverflow", "Parser.t10"}},
      {{"--filter", "Parser.*", "--exclude-tag", "fast", "--shard", "1/2"}, "", {"Parser.t1"}},
      {{"--tag", "slow", "--tag", "db", "--shard", "1/3"}, "", {"Db.Connect"}},
  };
  for (const auto& row : rows) {
    std::string trace = "'" + std::string(row.path) + "'";
    for (const std::string& argument : row.arguments) trace += " " + argument;
    SCOPED_TRACE(trace);
    EXPECT_EQ(List(row.arguments, row.path), Listing(row.path, row.names));
  }
}

TEST_F(SelectionOptionsTest, AShuffledRunRunsWhatTheOtherOptionsLeaveInTheOrderOfItsSeed) {
  std::vector<std::string> tree = RunOrder({}, "");
  ASSERT_EQ(tree.size(), 11u);
  const std::vector<std::string> shuffled = RunOrder({"--seed", "4"}, "");
  EXPECT_EQ(RunOrder({"--seed", "4"}, ""), shuffled);
  EXPECT_NE(RunOrder({"--seed", "5"}, ""), shuffled);
  EXPECT_NE(shuffled, tree);
  std::vector<std::string> sorted = shuffled;
  std::sort(sorted.begin(), sorted.end());
  std::sort(tree.begin(), tree.end());
  EXPECT_EQ(sorted, tree);

  // The shard deals in the order of the tree, so a seed changes the order of a shard's cases,
  // never which they are.
  const struct {
    std::vector<std::string> arguments;
    const char* path;
    std::vector<std::string> names;
  } rows[] = {
      {{"--tag", "slow", "--shard", "0/2"}, "", {"Db.Query", "Legacy.ParseOverflow"}},
      {{"--tag", "slow", "--shard", "0/2", "--seed", "1"},
       "",
       {"Db.Query", "Legacy.ParseOverflow"}},
      {{"--tag", "slow", "--shard", "0/2", "--seed", "2"},
       "",
       {"Db.Query", "Legacy.ParseOverflow"}},
      {{"--tag", "slow", "--shard", "1/2", "--seed", "2"}, "", {"Hand.Tagged"}},
      {{"--filter", "-Parser", "--exclude-tag", "db", "--seed", "9"},
       "",
       {"Hand.Plain", "Hand.Tagged", "Legacy.ParseOverflow", "Table.a", "Table.b"}},
  };
  for (const auto& row : rows) {
    std::string trace = "'" + std::string(row.path) + "'";
    for (const std::string& argument : row.arguments) trace += " " + argument;
    SCOPED_TRACE(trace);
    std::vector<std::string> ran = RunOrder(row.arguments, row.path);
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, row.names);
  }
}

}  // namespace
