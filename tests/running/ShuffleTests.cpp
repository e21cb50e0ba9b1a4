// A shuffled run: every case it takes runs once, in an order that the seed alone decides, while
// the filter still meets the cases in the order of the tree; the events follow the order run.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Vorn/TestDriver.h>
#include <Vorn/TestFailure.h>
#include <Vorn/TestFilter.h>
#include <tessil/UTF16Stream.h>

#include "Cases.h"
#include "InternalAccess.h"
#include "OutputText.h"

namespace {

using Access = Vorn::detail::InternalAccess;
using vorn_test::Case;
using vorn_test::Utf16;
using vorn_test::Utf8;

// Keeps what a run's listener hears: the names selected at the start, the cases started, and
// the cases left unrun at the end.
class OrderListener : public Vorn::TestListener, Vorn::SelectedCaseVisitor {
 public:
  void OnRunStart(const Vorn::RunStart& start) override {
    for (const Vorn::CaseName& name : start.SelectedCaseNames()) {
      selected.push_back(Utf8(name.qualifiedName));
    }
    start.VisitSelectedCases(*this);
    count = start.SelectedCount();
    seed = start.ShuffleSeed();
    resumedAt = start.ResumedAt();
  }
  void OnCaseStart(const Vorn::CaseName& name) override {
    started.push_back(Utf8(name.qualifiedName));
  }
  void OnRunEnd(const Vorn::RunSummary& summary) override {
    for (const Vorn::CaseName& name : summary.unrun) unrun.push_back(Utf8(name.qualifiedName));
  }

  void Selected(const UTF16String& qualifiedName, std::size_t) override {
    visited.push_back(Utf8(qualifiedName));
  }

  std::vector<std::string> selected;
  // The same cases, as VisitSelectedCases tells them.
  std::vector<std::string> visited;
  std::size_t count = 0;
  std::optional<std::uint64_t> seed;
  std::optional<std::size_t> resumedAt;
  void OnCaseEnd(const Vorn::CaseResult& result) override { durations.push_back(result.duration); }

  std::vector<std::string> started;
  std::vector<std::string> unrun;
  std::vector<std::chrono::nanoseconds> durations;
};

// Takes every other case it is offered, starting afresh with every walk: a shard of two.
class EveryOtherFilter : public Vorn::TestFilter {
 public:
  void Start(const UTF16String&) override { offered_ = 0; }
  bool Accepts(const UTF16String&) override { return offered_++ % 2 == 0; }

 private:
  std::size_t offered_ = 0;
};

// The driver is process-wide: each test builds its own over suites A to D of five cases each,
// and ends without one.
class ShuffleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vorn::TestDriver::Terminate();
    driver_ = Vorn::TestDriver::Instance();
    for (const char* suiteName : {"A", "B", "C", "D"}) {
      auto* suite = new Vorn::TestSuite(suiteName);
      for (const char* name : {"t1", "t2", "t3", "t4", "t5"}) {
        const bool crash = std::string(suiteName) == "D" && std::string(name) == "t3";
        suite->AddTest(
            Case(name, crash ? vorn_test::Body([](Vorn::TestContext&) { throw 42; }) : nullptr));
      }
      Access::Root(*driver_).AddTest(suite);
    }
  }
  void TearDown() override { Vorn::TestDriver::Terminate(); }

  // Runs path shuffled with seed (none: in the tree's order); returns what the listener heard and
  // sets output to the run's text.
  OrderListener Run(std::optional<std::uint64_t> seed, const std::string& path = "A",
                    std::string* output = nullptr) {
    OrderListener listener;
    tessil::oUTF16StringStream out;
    driver_->Context().SetTraceOut(out);
    driver_->AddListener(&listener);
    driver_->SetShuffle(seed);
    driver_->Run(Utf16(path));
    driver_->RemoveListener(&listener);
    if (output != nullptr) *output = vorn_test::MaskTicks(Utf8(out.str()));
    return listener;
  }

  Vorn::TestDriver* driver_ = nullptr;
};

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ShuffleTest, TheSameSeedGivesTheSameOrderAndAnotherSeedAnother) {
  const OrderListener tree = Run(std::nullopt, "");
  const OrderListener first = Run(7, "");
  const OrderListener again = Run(7, "");
  const OrderListener other = Run(8, "");
  EXPECT_EQ(driver_->Shuffle(), std::optional<std::uint64_t>(8));

  // The error in D.t3 ends each run; the cases of a run are those before it in its own order.
  EXPECT_EQ(first.started, again.started);
  EXPECT_NE(first.started, other.started);
  EXPECT_NE(first.started, tree.started);
  EXPECT_EQ(first.selected, again.selected);
  EXPECT_EQ(Sorted(first.selected), Sorted(tree.selected));
  EXPECT_EQ(Sorted(other.selected), Sorted(tree.selected));
  for (const OrderListener* run : {&tree, &first, &other}) {
    EXPECT_EQ(run->count, 20u);
    // What runs and what is left unrun is the selection in the order run.
    std::vector<std::string> met = run->started;
    met.insert(met.end(), run->unrun.begin(), run->unrun.end());
    EXPECT_EQ(met, run->selected);
    EXPECT_EQ(run->visited, run->selected);
    EXPECT_EQ(run->started.back(), "root.D.t3");
  }
  EXPECT_EQ(tree.seed, std::nullopt);
  EXPECT_EQ(first.seed, std::optional<std::uint64_t>(7));
}

TEST_F(ShuffleTest, KeepsTheTextOfEachCaseAndTheSummary) {
  std::string shuffled;
  std::string plain;
  const OrderListener heard = Run(3, "B", &shuffled);
  Run(std::nullopt, "B", &plain);
  // The same blocks, each as the tree's order writes it, in the order the seed drew.
  std::string expected = "Running tests (B):\n------------------\n";
  for (const std::string& name : heard.started) {
    const std::string display = name.substr(5);
    expected += "Running: " + display + "\nTest: " + name + "\nElapsed Time: N clock ticks.\n\n";
  }
  expected += "\nTest Summary:\n    5 test(s) were run.\n    0 test(s) failed.\n";
  EXPECT_EQ(shuffled, expected);
  EXPECT_EQ(Sorted(heard.started), Sorted(Run(std::nullopt, "B").started));
  EXPECT_NE(heard.started, Run(std::nullopt, "B").started);
  EXPECT_EQ(plain.size(), shuffled.size());
}

TEST_F(ShuffleTest, TheFilterSeesTheTreesOrderSoAShardKeepsItsCasesWhateverTheSeed) {
  EveryOtherFilter shard;
  driver_->SetFilter(&shard);
  const OrderListener tree = Run(std::nullopt, "C");
  const OrderListener shuffled = Run(11, "C");
  driver_->SetFilter(nullptr);
  EXPECT_EQ(tree.started, (std::vector<std::string>{"root.C.t1", "root.C.t3", "root.C.t5"}));
  EXPECT_EQ(Sorted(shuffled.started), tree.started);
}

// With keep-going an error ends no run; a run that finishes one another process began takes up the
// same order after the case that ended it, and its summary counts the whole run.
TEST_F(ShuffleTest, KeepGoingRunsPastErrorsAndAResumedRunFinishesTheSameOrder) {
  driver_->SetKeepGoing(true);
  const OrderListener whole = Run(7, "");
  EXPECT_EQ(whole.started, whole.selected);
  EXPECT_TRUE(whole.unrun.empty());
  EXPECT_EQ(whole.resumedAt, std::nullopt);

  using Vorn::CaseOutcome;
  Vorn::RunResume resume;
  resume.at = 5;
  resume.before = {CaseOutcome::kPassed, CaseOutcome::kFailed, CaseOutcome::kSkipped,
                   CaseOutcome::kPassed, CaseOutcome::kError};
  resume.lost = "crashed: SIGSEGV (segmentation fault)";
  resume.lostType = "crash";
  resume.lostTime = std::chrono::seconds(2);
  driver_->ResumeNextRun(resume);
  std::string text;
  const OrderListener resumed = Run(7, "", &text);
  driver_->SetKeepGoing(false);

  EXPECT_EQ(resumed.resumedAt, std::optional<std::size_t>(5));
  // The lost case's time is the time it ran before its process ended.
  ASSERT_FALSE(resumed.durations.empty());
  EXPECT_GE(resumed.durations.front(), std::chrono::seconds(2));
  EXPECT_LT(resumed.durations.front(), std::chrono::seconds(20));
  EXPECT_EQ(resumed.selected, whole.selected);
  EXPECT_EQ(resumed.started,
            std::vector<std::string>(whole.selected.begin() + 5, whole.selected.end()));
  // No banner: the lost case's log without an elapsed line, then the cases after it as ever, and
  // the summary of the whole run.
  std::string expected = "Test: " + whole.selected[5] + "\n" + resume.lost + "\n\n";
  std::vector<std::string> failed = {whole.selected[1], whole.selected[4], whole.selected[5]};
  for (std::size_t i = 6; i < whole.selected.size(); ++i) {
    const std::string& name = whole.selected[i];
    expected +=
        "Running: " + name.substr(5) + "\nTest: " + name + "\nElapsed Time: N clock ticks.\n";
    if (name == "root.D.t3") {
      expected += "Unknown Error!\n";
      failed.push_back(name);
    }
    expected += "\n";
  }
  expected += "\nTest Summary:\n    19 test(s) were run.\n    " + std::to_string(failed.size()) +
              " test(s) failed.\n    Failed tests:\n";
  for (const std::string& name : failed) expected += "        " + name + "\n";
  EXPECT_EQ(text, expected);
  // The resume served one run only.
  EXPECT_EQ(Run(7, "").resumedAt, std::nullopt);
}

TEST_F(ShuffleTest, ListingsKeepTheTreesOrder) {
  driver_->SetShuffle(5);
  tessil::oUTF16StringStream out;
  driver_->Context().SetTraceOut(out);
  driver_->List(u"A");
  EXPECT_EQ(Utf8(out.str()),
            "Installed tests (A):\n--------------------\nA.t1\nA.t2\nA.t3\nA.t4\nA.t5\n\n");
}

}  // namespace
