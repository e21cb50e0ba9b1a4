// The child list of a suite: its growth, its maximum size and its failures.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <Vorn/TestSuite.h>

#include "AllocationFaults.h"
#include "Cases.h"
#include "OutputText.h"

namespace {

using Vorn::TestSuite;
using Vorn::detail::TestArray;
using vorn_test::CaseNames;
using vorn_test::PassingCase;

// Distinct addresses to store; the list never dereferences them.
Vorn::Test* Slot(std::size_t i) {
  static Vorn::Test* slots[64];
  return reinterpret_cast<Vorn::Test*>(&slots[i]);
}

std::vector<Vorn::Test*> Entries(const TestArray& list) { return {list.begin(), list.end()}; }

TEST(TestArrayTest, StartsEmptyWithoutStorage) {
  const TestArray list;
  EXPECT_EQ(list.Size(), 0u);
  EXPECT_EQ(list.Capacity(), 0u);
  EXPECT_EQ(list.begin(), list.end());
}

TEST(TestArrayTest, GrowsByHalfItsCapacityAtLeastToTheSizeNeeded) {
  TestArray list;
  std::vector<std::size_t> capacities;
  std::vector<Vorn::Test*> pushed;
  for (std::size_t i = 0; i < 42; ++i) {
    list.PushBack(Slot(i));
    pushed.push_back(Slot(i));
    if (capacities.empty() || capacities.back() != list.Capacity()) {
      capacities.push_back(list.Capacity());
    }
  }
  EXPECT_EQ(capacities, (std::vector<std::size_t>{1, 2, 3, 4, 6, 9, 13, 19, 28, 42}));
  EXPECT_EQ(list.Size(), 42u);
  EXPECT_EQ(Entries(list), pushed);
}

// The last growth stops at the maximum size; the append after it fails and changes nothing.
TEST(TestArrayTest, AtItsMaximumSizeAnAppendThrowsTheLengthErrorAndChangesNothing) {
  const struct {
    std::size_t maxSize;
    std::vector<std::size_t> capacities;  // after each successful append
  } limits[] = {
      {0, {}},
      {1, {1}},
      {3, {1, 2, 3}},
      {5, {1, 2, 3, 4, 5}},
      {7, {1, 2, 3, 4, 6, 6, 7}},
      {10, {1, 2, 3, 4, 6, 6, 9, 9, 9, 10}},
  };
  for (const auto& limit : limits) {
    SCOPED_TRACE("maximum size " + std::to_string(limit.maxSize));
    TestArray list(limit.maxSize);
    std::vector<std::size_t> capacities;
    for (std::size_t i = 0; i < limit.maxSize; ++i) {
      list.PushBack(Slot(i));
      capacities.push_back(list.Capacity());
    }
    EXPECT_EQ(capacities, limit.capacities);
    const std::vector<Vorn::Test*> before = Entries(list);
    const Vorn::Test* const* storage = list.begin();

    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        list.PushBack(Slot(limit.maxSize));
        ADD_FAILURE() << "no length error at size " << list.Size();
      } catch (const std::length_error& error) {
        EXPECT_EQ(std::string(error.what()), "vector<T> too long");
      }
      EXPECT_EQ(list.Size(), limit.maxSize);
      EXPECT_EQ(list.Capacity(), limit.maxSize);
      EXPECT_EQ(list.begin(), storage);
      EXPECT_EQ(Entries(list), before);
    }
  }
}

TEST(TestArrayTest, AFailedAllocationLeavesTheListUnchanged) {
  TestArray list;
  for (std::size_t i = 0; i < 4; ++i) list.PushBack(Slot(i));
  const std::vector<Vorn::Test*> before = Entries(list);
  vorn_test::faults::FailAt(1);
  EXPECT_THROW(list.PushBack(Slot(4)), std::bad_alloc);
  vorn_test::faults::FailAt(0);
  EXPECT_EQ(list.Size(), 4u);
  EXPECT_EQ(list.Capacity(), 4u);
  EXPECT_EQ(Entries(list), before);
  list.PushBack(Slot(4));
  EXPECT_EQ(list.Capacity(), 6u);
}

// The suite adds only when the list can grow: on failure the test stays with the caller, which
// deletes it here (a second delete by the suite would be caught by the sanitizers).
TEST(TestSuiteAddTest, AFailedAppendLeavesTheSuiteUnchangedAndTheTestWithTheCaller) {
  for (std::size_t existing : {0u, 2u, 4u}) {
    TestSuite suite("S");
    std::string expected;
    for (std::size_t i = 0; i < existing; ++i) {
      const std::u16string name(1, static_cast<char16_t>(u'a' + i));
      suite.AddTest(new PassingCase(name.c_str()));
      expected += std::string(1, static_cast<char>('a' + i)) + ";";
    }
    auto* refused = new PassingCase(u"refused");
    vorn_test::faults::FailAt(1);
    EXPECT_THROW(suite.AddTest(refused), std::bad_alloc) << existing << " children";
    vorn_test::faults::FailAt(0);
    CaseNames names;
    suite.Accept(names);
    EXPECT_EQ(names.text, expected);
    delete refused;
  }
}

}  // namespace
