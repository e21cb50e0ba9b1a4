// Names of test cases and suites, and a test case's dispatch to its visitor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <Vorn/TestSuite.h>
#include <VornFoundation/StdConstString.h>

#include "Cases.h"
#include "OutputText.h"

namespace {

using Vorn::StdConstString;
using Vorn::TestCaseBase;
using Vorn::TestSuite;
using Vorn::TestVisitor;
using vorn_test::PassingCase;
using vorn_test::Utf8;

TEST(TestCaseNameTest, NarrowAndWideNamesOfTheSameWordAreEqual) {
  const PassingCase narrow(StdConstString("Overflow"));
  const PassingCase wide(UTF16String(u"Overflow"));
  EXPECT_EQ(narrow.Name(), UTF16String(u"Overflow"));
  EXPECT_EQ(narrow.Name(), wide.Name());
}

TEST(TestCaseNameTest, EmptyNamesStayEmpty) {
  EXPECT_TRUE(PassingCase(StdConstString("")).Name().empty());
  EXPECT_TRUE(PassingCase(UTF16String()).Name().empty());
  EXPECT_TRUE(TestSuite(std::string()).Name().empty());
}

TEST(TestCaseNameTest, WideNamesAreKeptUnitForUnit) {
  // Units no narrow text could carry: a lone surrogate, an astral pair and a zero inside.
  const UTF16String name(u"a\xD800z\U0001F600\0tail", 10);
  // The explicit length carries the text past its inner zero: a, the lone surrogate, z, two units
  // for the pair, the zero and the four letters of tail.
  ASSERT_EQ(name.size(), 10u);
  EXPECT_EQ(PassingCase(name).Name(), name);
}

TEST(TestCaseNameTest, NameReturnsAnIndependentCopy) {
  const PassingCase testCase(UTF16String(u"Stable"));
  // The copy is both lengthened and overwritten in place, as a name sharing its buffer with the
  // copy could show either change.
  UTF16String copy = testCase.Name();
  copy += u"Changed";
  copy[0] = u'X';
  EXPECT_EQ(Utf8(testCase.Name()), "Stable");
}

TEST(TestCaseNameTest, NarrowTextOfAnyLengthBecomesOneUnitPerByte) {
  // Lengths on either side of what a string holds in place and of the widening's wide steps, and
  // bytes above 0x7F, which stay single units.
  for (const std::size_t length : {1u, 6u, 7u, 8u, 15u, 16u, 17u, 31u, 32u, 33u, 100u}) {
    std::string text;
    UTF16String expected;
    for (std::size_t i = 0; i < length; ++i) {
      // Every third byte lies above 0x7F: i = 0, 1, 2 give 'a', 'b' and 0x82. The highest, at i =
      // 98, is 0xE2, so the sum still fits a byte.
      const auto byte = static_cast<unsigned char>(i % 3 == 2 ? 0x80 + i : 'a' + i % 26);
      text += static_cast<char>(byte);
      // Widened from the unsigned byte: where char is signed, 0x82 would otherwise become 0xFF82.
      expected += static_cast<char16_t>(byte);
    }
    SCOPED_TRACE(length);
    EXPECT_EQ(PassingCase(text.c_str()).Name(), expected);
    EXPECT_EQ(PassingCase(StdConstString(text.c_str())).Name(), expected);
  }
  // The cast picks the narrow constructor, since a bare nullptr could also mean the char16_t one;
  // a null name reads as empty.
  EXPECT_TRUE(PassingCase(static_cast<const char*>(nullptr)).Name().empty());
}

TEST(SuiteNameTest, NarrowTextBecomesOneUnitPerByteUpToTheFirstZero) {
  const struct {
    std::string text;
    // Bytes are widened, not decoded: the two UTF-8 bytes of the last row stay two units, 0xC3 and
    // 0xA9, which makes five units in all.
    UTF16String expected;
  } rows[] = {
      {"Parser", u"Parser"},
      {"", u""},
      {"X.Y", u"X.Y"},
      {std::string("ab\0cd", 5), u"ab"},
      {std::string("\0cd", 3), u""},
      {"caf\xC3\xA9", UTF16String(u"caf\u00C3\u00A9")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // The std::string still holds the bytes after its zero, so here the constructor has to make
    // the cut; the pointer in the next check ends at the zero by itself.
    EXPECT_EQ(TestSuite(row.text).Name(), row.expected);
    EXPECT_EQ(TestSuite(row.text.c_str()).Name(), row.expected);
  }
}

// Records every hook and answers Visit with a fixed answer.
class CaseVisitor : public TestVisitor {
 public:
  explicit CaseVisitor(bool answer) : answer_(answer) {}
  bool VisitEnter(TestSuite&) override {
    ++enters;
    return true;
  }
  bool Visit(TestCaseBase& testCase) override {
    // Keeps the address only, so the case must outlive any use of the list.
    visited.push_back(&testCase);
    return answer_;
  }
  bool VisitLeave(TestSuite&) override {
    ++leaves;
    return true;
  }

  std::vector<const TestCaseBase*> visited;
  int enters = 0;
  int leaves = 0;

 private:
  bool answer_;
};

// Both answers are tried, so an Accept with a fixed result would fail one round.
TEST(TestCaseAcceptTest, CallsVisitOnceWithItselfAndAnswersWhatVisitAnswers) {
  for (const bool answer : {true, false}) {
    PassingCase testCase(UTF16String(u"Smoke"));
    CaseVisitor visitor(answer);
    EXPECT_EQ(testCase.Accept(visitor), answer);
    // Comparing addresses shows that the visitor got the case itself, once, and not a copy.
    EXPECT_EQ(visitor.visited, std::vector<const TestCaseBase*>{&testCase});
    EXPECT_EQ(visitor.enters, 0);
    EXPECT_EQ(visitor.leaves, 0);
  }
}

TEST(TestCaseAcceptTest, DoesNotRunTheTestBody) {
  struct Body : TestCaseBase {
    Body() : TestCaseBase(UTF16String(u"Body")) {}
    void Execute(Vorn::TestContext&) override { ran = true; }
    bool ran = false;
  } body;
  CaseVisitor visitor(true);
  body.Accept(visitor);
  EXPECT_FALSE(body.ran);
}

}  // namespace
