// A request started while another one is in progress is refused, and the one in progress goes on
// as if nothing had happened.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <Vorn/TestDriver.h>
#include <Vorn/TestRegistry.h>
#include <Vorn/UnitTesting.h>
#include <tessil/Console.h>
#include <tessil/UTF16Stream.h>

#include "Cases.h"
#include "InternalAccess.h"
#include "OutputText.h"

namespace {

using tessil::console::CommandRegistry;
using vorn_test::Case;
using vorn_test::MaskTicks;
using vorn_test::Suite;
using vorn_test::Utf16;
using vorn_test::Utf8;

const char kRefusal[] = "a test request is already in progress";

// Asks for a request while one is in progress, each way a test body or a host can.
const struct Attempt {
  const char* name;
  std::function<void()> start;
} kAttempts[] = {
    {"test.run through the console",
     [] {
       tessil::oUTF16StringStream own;
       CommandRegistry::Invoke(Utf16("test.run"), Utf16(""), own);
     }},
    {"test.list through the console",
     [] {
       tessil::oUTF16StringStream own;
       CommandRegistry::Invoke(Utf16("test.list"), Utf16("A"), own);
     }},
    {"the driver's Run", [] { Vorn::TestDriver::Instance()->Run(Utf16("")); }},
    {"the driver's List", [] { Vorn::TestDriver::Instance()->List(Utf16("")); }},
    // The stream set here is gone when the body ends: the request in progress must not keep it.
    {"the driver's Run after setting a stream of its own",
     [] {
       tessil::oUTF16StringStream own;
       Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
       driver->Context().SetTraceOut(own);
       driver->Run(Utf16(""));
     }},
    {"the driver's List after setting a stream of its own",
     [] {
       tessil::oUTF16StringStream own;
       Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
       driver->Context().SetTraceOut(own);
       driver->List(Utf16("A"));
     }},
    // The life cycle and what the request relies on are refused the same way, before they change
    // anything: the tree, the commands, the stream and the filter stay as they are.
    {"UnitTesting::Terminate", [] { Vorn::UnitTesting::Terminate(); }},
    {"TestDriver::Terminate", [] { Vorn::TestDriver::Terminate(); }},
    {"InstallRegisteredTests", [] { Vorn::TestRegistry::InstallRegisteredTests(); }},
    {"SetTraceOut",
     [] {
       tessil::oUTF16StringStream own;
       Vorn::TestDriver::Instance()->Context().SetTraceOut(own);
     }},
    {"SetFilter", [] { Vorn::TestDriver::Instance()->SetFilter(nullptr); }},
};

// Runs attempt and returns the text of the logic error it raised, or what went wrong instead.
std::string Refusal(const Attempt& attempt) {
  try {
    attempt.start();
    return "not refused";
  } catch (const std::logic_error& error) {
    return error.what();
  } catch (...) {
    return "refused with something other than a logic error";
  }
}

// The framework started, with root.A holding First, Middle and Last; Middle's body is set by each
// test.
class OverlappingRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    Vorn::UnitTesting::Terminate();
    Vorn::UnitTesting::Initialize();
    Vorn::detail::InternalAccess::Root(*Vorn::TestDriver::Instance())
        .AddTest(
            Suite("A", {Case("First",
                             [](Vorn::TestContext& context) {
                               context.TraceOut() << u"first body" << std::endl;
                             }),
                        Case("Middle", [this](Vorn::TestContext& context) { middle_(context); }),
                        Case("Last")}));
  }
  void TearDown() override { Vorn::UnitTesting::Terminate(); }

  static std::string Invoke(const char* command, const char* path) {
    tessil::oUTF16StringStream out;
    EXPECT_TRUE(CommandRegistry::Invoke(Utf16(command), Utf16(path), out));
    return MaskTicks(Utf8(out.str()));
  }

  std::function<void(Vorn::TestContext&)> middle_ = [](Vorn::TestContext&) {};
};

const char kWholeRun[] =
    "Running tests:\n"
    "--------------\n"
    "Running: A.First\n"
    "first body\n"
    "Test: root.A.First\n"
    "Elapsed Time: N clock ticks.\n"
    "\n"
    "Running: A.Middle\n"
    "Test: root.A.Middle\n"
    "Elapsed Time: N clock ticks.\n"
    "\n"
    "Running: A.Last\n"
    "Test: root.A.Last\n"
    "Elapsed Time: N clock ticks.\n"
    "\n"
    "\n"
    "Test Summary:\n"
    "    3 test(s) were run.\n"
    "    0 test(s) failed.\n";

const char kListing[] = "Installed tests:\n----------------\nA.First\nA.Middle\nA.Last\n\n";

TEST_F(OverlappingRequests, ARequestFromATestBodyIsRefusedAndTheRunGoesOn) {
  for (const Attempt& attempt : kAttempts) {
    std::string refusal;
    middle_ = [&](Vorn::TestContext&) { refusal = Refusal(attempt); };
    EXPECT_EQ(Invoke("test.run", ""), kWholeRun) << attempt.name;
    EXPECT_EQ(refusal, kRefusal) << attempt.name;
    // Nothing is left claimed or selected: the next requests are served in full.
    middle_ = [](Vorn::TestContext&) {};
    EXPECT_EQ(Invoke("test.list", ""), kListing) << attempt.name;
    EXPECT_EQ(Invoke("test.run", ""), kWholeRun) << attempt.name;
  }
}

// Not caught in the body, the refusal is an error of the case like any other: it stops the run.
TEST_F(OverlappingRequests, ARefusalThatLeavesTheBodyStopsTheRunAsAnError) {
  for (const Attempt& attempt : kAttempts) {
    middle_ = [&](Vorn::TestContext&) { attempt.start(); };
    EXPECT_EQ(Invoke("test.run", "A"),
              "Running tests (A):\n"
              "------------------\n"
              "Running: A.First\n"
              "first body\n"
              "Test: root.A.First\n"
              "Elapsed Time: N clock ticks.\n"
              "\n"
              "Running: A.Middle\n"
              "Test: root.A.Middle\n"
              "Elapsed Time: N clock ticks.\n"
              "Unknown Error!\n"
              "\n"
              "Test sequence terminated!\n"
              "\n"
              "Test Summary:\n"
              "    2 test(s) were run.\n"
              "    1 test(s) failed.\n"
              "    Failed tests:\n"
              "        root.A.Middle\n")
        << attempt.name;
    middle_ = [](Vorn::TestContext&) {};
    EXPECT_EQ(Invoke("test.run", ""), kWholeRun) << attempt.name;
  }
}

// Keeps the names a run's listeners are told at its start, as "qualified name" and "name".
struct ToldNames : Vorn::TestListener {
  void OnRunStart(const Vorn::RunStart& start) override {
    names.clear();
    for (const Vorn::CaseName& name : start.SelectedCaseNames()) {
      names.push_back(Utf8(name.qualifiedName) + " " + Utf8(name.name));
    }
  }
  std::vector<std::string> names;
};

// What a helper process forked from a body does: it forgets the run it came from, learning the
// names of the run's cases in the run's order (shuffled too), and makes a request of its own,
// which is served from an idle context, without the counts of the run it left. The run in
// progress goes on in the test, with the stream it had.
TEST_F(OverlappingRequests, ARequestAfterForgettingTheOneInProgressIsServedAfresh) {
  Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
  for (const std::optional<std::uint64_t> seed :
       std::vector<std::optional<std::uint64_t>>{std::nullopt, 7}) {
    ToldNames told;
    driver->AddListener(&told);
    driver->SetShuffle(seed);
    std::string own;
    std::vector<std::string> names;
    middle_ = [&](Vorn::TestContext& context) {
      tessil::UTF16OutputStream& stream = context.TraceOut();
      tessil::oUTF16StringStream out;
      for (const Vorn::CaseName& name : driver->ForgetRequestInFork()) {
        names.push_back(Utf8(name.qualifiedName) + " " + Utf8(name.name));
      }
      driver->Context().SetTraceOut(out);
      driver->RunCases({Utf16("root.A.Last")}, {});
      driver->Context().SetTraceOut(stream);
      own = MaskTicks(Utf8(out.str()));
    };
    Invoke("test.run", "");
    driver->RemoveListener(&told);
    driver->SetShuffle(std::nullopt);
    EXPECT_EQ(told.names.size(), 3u);
    EXPECT_EQ(names, told.names);
    EXPECT_EQ(own,
              "Running tests (root.A.Last):\n"
              "----------------------------\n"
              "Running: A.Last\n"
              "Test: root.A.Last\n"
              "Elapsed Time: N clock ticks.\n"
              "\n"
              "\n"
              "Test Summary:\n"
              "    1 test(s) were run.\n"
              "    0 test(s) failed.\n");
    middle_ = [](Vorn::TestContext&) {};
    EXPECT_EQ(Invoke("test.run", ""), kWholeRun);
  }
}

// Another thread asks while a body runs, and the body waits for its answer.
TEST_F(OverlappingRequests, ARequestFromAnotherThreadDuringARunIsRefused) {
  std::vector<std::string> refusals;
  std::vector<std::string> expected;
  middle_ = [&](Vorn::TestContext&) {
    std::thread other([&] {
      for (const Attempt& attempt : kAttempts) {
        refusals.push_back(std::string(attempt.name) + ": " + Refusal(attempt));
        expected.push_back(std::string(attempt.name) + ": " + kRefusal);
      }
    });
    other.join();
  };
  EXPECT_EQ(Invoke("test.run", ""), kWholeRun);
  EXPECT_EQ(refusals, expected);
  EXPECT_EQ(refusals.size(), std::size(kAttempts));
}

// Threads that start requests at the same moment: each one is either served in full or refused
// before it touches the context, which ThreadSanitizer watches.
TEST_F(OverlappingRequests, ThreadsStartingTogetherAreServedOrRefused) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::string> outcomes(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        const bool run = i % 2 == 0;
        ready.fetch_add(1);
        while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
        tessil::oUTF16StringStream out;
        try {
          CommandRegistry::Invoke(Utf16(run ? "test.run" : "test.list"), Utf16(""), out);
          outcomes[static_cast<std::size_t>(i)] =
              MaskTicks(Utf8(out.str())) == (run ? kWholeRun : kListing) ? "served" : "garbled";
        } catch (const std::logic_error& error) {
          outcomes[static_cast<std::size_t>(i)] =
              out.str().empty() && std::string(error.what()) == kRefusal ? "refused" : "garbled";
        }
      });
    }
    while (ready.load() != kThreads) std::this_thread::yield();
    go.store(true, std::memory_order_release);
    for (std::thread& thread : threads) thread.join();

    int served = 0;
    for (const std::string& outcome : outcomes) {
      EXPECT_NE(outcome, "garbled") << "round " << round;
      if (outcome == "served") ++served;
    }
    EXPECT_GE(served, 1) << "round " << round;
  }
  EXPECT_EQ(Invoke("test.run", ""), kWholeRun);
}

}  // namespace
