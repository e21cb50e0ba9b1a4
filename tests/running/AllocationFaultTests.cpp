// Every allocation of a listing and of a run request made to fail in turn: the request either
// completes with its exact output or hands std::bad_alloc to its caller, leaks nothing, leaves the
// context idle, and the next request is served in full.
#include <gtest/gtest.h>

#include <cstddef>
#include <ios>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include <tessil/Console.h>
#include <tessil/SmallBlockAllocator.h>
#include <tessil/UTF16Stream.h>

#include "AllocationFaults.h"
#include "Cases.h"
#include "ContextChecks.h"
#include "InternalAccess.h"
#include "OutputText.h"
#include "Vorn/TestDriver.h"
#include "Vorn/TestFailure.h"
#include "Vorn/UnitTesting.h"

namespace {

using tessil::console::CommandRegistry;
using vorn_test::Case;
using vorn_test::MaskTicks;
using vorn_test::Suite;
using vorn_test::Utf16;
using vorn_test::Utf8;
namespace faults = vorn_test::faults;

// A case of the tree and what its block of a run shows.
struct RunCase {
  const char* display;
  const char* failure;  // the failure line, or null when the case passes
};

const RunCase kCases[] = {
    {"Parser.Overflow", nullptr},
    {"Parser.Digits", "bad digit; file: Parse; line: 7; function: Digits"},
    {"Lexer.Tokens", nullptr},
};

const char kListing[] =
    "Installed tests:\n"
    "----------------\n"
    "Parser.Overflow\n"
    "Parser.Digits\n"
    "Lexer.Tokens\n"
    "\n";

// The run's whole output when the case numbered error (or none, when it is past the last) stops
// the sequence with an error that is not a test failure, as an allocation failure in its body or
// in the recording of its pass does.
std::string RunOutput(std::size_t error) {
  std::string text = "Running tests:\n--------------\n";
  std::vector<std::string> failed;
  std::size_t run = 0;
  for (std::size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
    const RunCase& c = kCases[i];
    const std::string qualified = std::string("root.") + c.display;
    text += std::string("Running: ") + c.display + "\nTest: " + qualified +
            "\nElapsed Time: N clock ticks.\n";
    ++run;
    if (i == error) {
      text += "Unknown Error!\n\nTest sequence terminated!\n";
      failed.push_back(qualified);
      break;
    }
    if (c.failure != nullptr) {
      text += std::string(c.failure) + "\n";
      failed.push_back(qualified);
    }
    text += "\n";
  }
  text += "\nTest Summary:\n    " + std::to_string(run) + " test(s) were run.\n    " +
          std::to_string(failed.size()) + " test(s) failed.\n";
  if (!failed.empty()) {
    text += "    Failed tests:\n";
    for (const std::string& name : failed) text += "        " + name + "\n";
  }
  return text;
}

// Tells whether this executable's operator new also serves the shared libraries, as it does where
// symbols interpose (ELF). Where it does not (Windows DLLs), blocks pass between the counted and
// the uncounted heap, and the count of live blocks cannot tell a leak.
bool CountsEveryAllocation() {
  static const bool counts = [] {
    const long long before = faults::Live();
    // Too large for the pool: the host library takes it from operator new.
    void* block = tessil::utility::SmallBlockAllocator::Allocate(1024);
    const bool seen = faults::Live() != before;
    tessil::utility::SmallBlockAllocator::Deallocate(block, 1024);
    return seen;
  }();
  return counts;
}

// What one request came to.
struct Outcome {
  bool raised = false;    // std::bad_alloc reached the caller
  bool injected = false;  // the failure asked for happened
  std::string output;     // with the ticks masked
};

// The framework started with the tree of kCases, and the empty suite Empty between its suites.
class AllocationFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    // The masking keeps its pattern from the first call on: not a leak of any request.
    MaskTicks("");
    CountsEveryAllocation();
    Vorn::UnitTesting::Terminate();
    Vorn::UnitTesting::Initialize();
    Vorn::detail::InternalAccess::AddTest(
        *Vorn::TestDriver::Instance(),
        Suite("Parser", {Case("Overflow"), Case("Digits", [](Vorn::TestContext&) {
                           Vorn::ThrowTestFailure("bad digit", "Parse", 7, "Digits");
                         })}));
    Vorn::detail::InternalAccess::AddTest(*Vorn::TestDriver::Instance(), Suite("Empty", {}));
    Vorn::detail::InternalAccess::AddTest(*Vorn::TestDriver::Instance(),
                                          Suite("Lexer", {Case("Tokens")}));
  }
  void TearDown() override { Vorn::UnitTesting::Terminate(); }

  // Invokes the command as the console does, failing the k-th allocation (none for 0), and checks
  // that nothing the request allocated outlives it.
  static Outcome Request(const char* command, std::size_t k) {
    Outcome outcome;
    // Room for the text taken before the count, so that keeping it allocates nothing.
    outcome.output.reserve(4096);
    const long long live = faults::Live();
    {
      tessil::oUTF16StringStream out;
      // A stream that cannot grow reports it, so that no output goes missing without a word.
      out.exceptions(std::ios::badbit);
      {
        const faults::FailureAt failure(k);
        try {
          CommandRegistry::Invoke(Utf16(command), Utf16(""), out);
        } catch (const std::bad_alloc&) {
          outcome.raised = true;
        }
        outcome.injected = faults::Injected();
      }
      const std::string text = MaskTicks(Utf8(out.str()));
      outcome.output.assign(text.data(), text.size());
    }
    if (CountsEveryAllocation()) {
      EXPECT_EQ(faults::Live(), live) << command << " with allocation " << k << " failing leaked";
    }
    return outcome;
  }

  // Fails each allocation of the request in turn until one runs without reaching the failing
  // allocation; checks each outcome against the outputs allowed and returns how many allocations
  // the request makes.
  static std::size_t Sweep(const char* command, const std::vector<std::string>& completions) {
    const std::string& whole = completions.front();
    // The first request fills what lives on between requests: the storage of the context's lists
    // and of the host's string pool.
    tessil::oUTF16StringStream warmUp;
    CommandRegistry::Invoke(Utf16(command), Utf16(""), warmUp);
    // A request cut short leaves texts of other lengths behind than a whole one, so every size
    // of the pool gets its first block here, not inside a measured request.
    for (std::size_t length = 1; length <= 128; ++length) {
      const UTF16String text(length, u'x');
    }
    for (std::size_t k = 1;; ++k) {
      const Outcome outcome = Request(command, k);
      if (!outcome.injected) {
        EXPECT_FALSE(outcome.raised);
        EXPECT_EQ(outcome.output, whole);
        return k - 1;
      }
      SCOPED_TRACE(std::string(command) + " with allocation " + std::to_string(k) + " failing");
      if (outcome.raised) {
        // What was written before the failure stands, up to the line it cut.
        const std::string written = outcome.output.substr(0, outcome.output.rfind('\n') + 1);
        EXPECT_EQ(whole.compare(0, written.size(), written), 0) << written;
      } else {
        bool allowed = false;
        for (const std::string& completion : completions) allowed |= outcome.output == completion;
        EXPECT_TRUE(allowed) << outcome.output;
      }
      ExpectIdle();
      EXPECT_EQ(Request(command, 0).output, whole) << "the next request";
    }
  }

  static void ExpectIdle() { vorn_test::ExpectIdle(Vorn::TestDriver::Instance()->Context()); }
};

TEST_F(AllocationFaults, EveryAllocationOfAListingRequestFailsSoundly) {
  const std::size_t allocations = Sweep("test.list", {kListing});
  EXPECT_GT(allocations, 0u);
  std::cout << "test.list: " << allocations << " allocations"
            << (CountsEveryAllocation() ? ", live blocks counted\n" : "\n");
}

// An allocation that fails in a case's body, or while its pass is recorded, is that case's error:
// the run completes with the sequence stopped there.
TEST_F(AllocationFaults, EveryAllocationOfARunRequestFailsSoundly) {
  std::vector<std::string> completions{RunOutput(sizeof kCases / sizeof kCases[0])};
  for (std::size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
    completions.push_back(RunOutput(i));
  }
  const std::size_t allocations = Sweep("test.run", completions);
  EXPECT_GT(allocations, 0u);
  std::cout << "test.run: " << allocations << " allocations"
            << (CountsEveryAllocation() ? ", live blocks counted\n" : "\n");
}

}  // namespace
