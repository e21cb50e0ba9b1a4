// Ownership of the test tree: a suite deletes every descendant once, in the order of adding.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <Vorn/TestSuite.h>

#include "OutputText.h"

namespace {

using Vorn::TestCaseBase;
using Vorn::TestSuite;
using vorn_test::Utf8;

// What the nodes' destructors saw, in order.
std::vector<std::string> destroyed;

// Writes its name, read through the still intact base, when it is destroyed.
class LoggedCase : public TestCaseBase {
 public:
  explicit LoggedCase(const char16_t* name) : TestCaseBase(UTF16String(name)) {}
  ~LoggedCase() override { destroyed.push_back(Utf8(Name())); }
  void Execute(Vorn::TestContext&) override {}
};

// Writes its name before the suite part deletes its children.
class LoggedSuite : public TestSuite {
 public:
  explicit LoggedSuite(const char* name) : TestSuite(name) {}
  ~LoggedSuite() override { destroyed.push_back(Utf8(Name()) + "/"); }
};

class OwnershipTest : public ::testing::Test {
 protected:
  void SetUp() override { destroyed.clear(); }
};

TEST_F(OwnershipTest, DeletingThroughTestRunsTheDerivedDestructorFirst) {
  Vorn::Test* node = new LoggedCase(u"Overflow");
  delete node;
  // The derived destructor could still read the name: the base part was released after it.
  EXPECT_EQ(destroyed, std::vector<std::string>{"Overflow"});
}

TEST_F(OwnershipTest, ASuiteDeletesEveryDescendantOnceInTheOrderOfAdding) {
  auto root = std::make_unique<LoggedSuite>("R");
  auto* a = new LoggedSuite("A");
  a->AddTest(new LoggedCase(u"z"));
  auto* inner = new LoggedSuite("Inner");
  inner->AddTest(new LoggedCase(u"deep"));
  a->AddTest(inner);
  a->AddTest(new LoggedCase(u"a"));
  root->AddTest(new LoggedCase(u"first"));
  root->AddTest(a);
  root->AddTest(new LoggedSuite("Empty"));
  root->AddTest(new LoggedCase(u"same"));
  root->AddTest(new LoggedCase(u"same"));
  EXPECT_TRUE(destroyed.empty());

  root.reset();
  // A child suite deletes its whole subtree before the next sibling goes.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"R/", "first", "A/", "z", "Inner/", "deep", "a",
                                                 "Empty/", "same", "same"}));
}

// Plain suites, which log nothing themselves, between logged ones: the cases still go in the order
// of adding, and a logged suite still writes before any of its descendants goes.
TEST_F(OwnershipTest, PlainAndDerivedSuitesMixedDeleteInTheSameOrder) {
  auto* root = new TestSuite("R");
  auto* plain = new TestSuite("Plain");
  auto* logged = new LoggedSuite("Logged");
  auto* inner = new TestSuite("Inner");
  auto* innermost = new LoggedSuite("Innermost");
  innermost->AddTest(new LoggedCase(u"c"));
  inner->AddTest(new LoggedCase(u"b"));
  inner->AddTest(innermost);
  inner->AddTest(new TestSuite("Empty"));
  inner->AddTest(new LoggedCase(u"d"));
  logged->AddTest(inner);
  logged->AddTest(new LoggedCase(u"e"));
  plain->AddTest(new LoggedCase(u"a"));
  plain->AddTest(logged);
  root->AddTest(plain);
  root->AddTest(new LoggedCase(u"f"));

  delete root;
  EXPECT_EQ(destroyed,
            (std::vector<std::string>{"a", "Logged/", "b", "Innermost/", "c", "d", "e", "f"}));
}

TEST_F(OwnershipTest, ANullPointerIsNotTakenIntoOwnership) {
  {
    LoggedSuite suite("S");
    suite.AddTest(nullptr);
    suite.AddTest(new LoggedCase(u"only"));
    suite.AddTest(nullptr);
  }
  EXPECT_EQ(destroyed, (std::vector<std::string>{"S/", "only"}));
}

}  // namespace
