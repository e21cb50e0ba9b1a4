// The comparisons of the checks, the compile-time path checks, and a check's message outside a
// VORN_TEST body.
#include <gtest/gtest.h>

#include <Vorn/VornUnitTesting.h>

#include <cmath>
#include <string>

namespace {

using Vorn::detail::Holds;
using Vorn::detail::Relation;

TEST(CompareTest, IntegersCompareByValueWhateverTheirSigns) {
  EXPECT_TRUE((Holds<Relation::kLt>(-1, 0u)));
  EXPECT_FALSE((Holds<Relation::kGt>(-1, 0u)));
  EXPECT_FALSE((Holds<Relation::kEq>(-1, 4294967295u)));
  EXPECT_TRUE((Holds<Relation::kNe>(-1, 4294967295u)));
  EXPECT_TRUE((Holds<Relation::kGe>(4294967295u, -1)));
  EXPECT_TRUE((Holds<Relation::kLe>(-1LL, 0ULL)));
  EXPECT_TRUE((Holds<Relation::kEq>(7u, 7LL)));
  EXPECT_TRUE((Holds<Relation::kGt>(18446744073709551615ULL, 9223372036854775807LL)));
  EXPECT_TRUE((Holds<Relation::kEq>(true, 1)));
}

TEST(CompareTest, CStringsCompareAsText) {
  const char first[] = "same";
  const char second[] = "same";
  const char* null = nullptr;
  EXPECT_TRUE((Holds<Relation::kEq>(first, second)));
  EXPECT_TRUE((Holds<Relation::kEq>(static_cast<const char*>(first), "same")));
  EXPECT_TRUE((Holds<Relation::kLt>("abc", "abd")));
  EXPECT_TRUE((Holds<Relation::kLt>("ab", "abc")));
  EXPECT_TRUE((Holds<Relation::kGt>(u"b", u"a")));
  EXPECT_TRUE((Holds<Relation::kEq>(null, null)));
  EXPECT_FALSE((Holds<Relation::kEq>(null, "")));
  EXPECT_TRUE((Holds<Relation::kLt>(null, "")));
  // A pointer that is not to a character compares as an address.
  const int values[] = {1, 1};
  EXPECT_FALSE((Holds<Relation::kEq>(&values[0], &values[1])));
}

TEST(CompareTest, NaNHoldsOnlyAsUnequal) {
  const double nan = std::nan("");
  EXPECT_FALSE((Holds<Relation::kEq>(nan, nan)));
  EXPECT_TRUE((Holds<Relation::kNe>(nan, nan)));
  EXPECT_FALSE((Holds<Relation::kLe>(nan, 1.0)));
  EXPECT_FALSE((Holds<Relation::kGe>(nan, 1.0)));
}

// The literal spelling of a path, as the macros see it through the preprocessor.
#define SPELLED(path) #path

TEST(CompareTest, LiteralPathsAreCheckedByTheCompiler) {
  static_assert(Vorn::detail::SpelledPathIsValid(SPELLED("Parser")));
  static_assert(Vorn::detail::SpelledPathIsValid(SPELLED("Parser.Limits.Max")));
  static_assert(
      Vorn::detail::SpelledPathIsValid(SPELLED("Parser"
                                               ".Limits")));
  static_assert(Vorn::detail::SpelledPathIsValid(SPELLED("a\".b")));
  static_assert(!Vorn::detail::SpelledPathIsValid(SPELLED("")));
  static_assert(!Vorn::detail::SpelledPathIsValid(SPELLED(".Parser")));
  static_assert(!Vorn::detail::SpelledPathIsValid(SPELLED("Parser.")));
  static_assert(!Vorn::detail::SpelledPathIsValid(SPELLED("Parser..Max")));
  static_assert(
      !Vorn::detail::SpelledPathIsValid(SPELLED("Parser."
                                                ".Max")));
  static_assert(
      !Vorn::detail::SpelledPathIsValid(SPELLED("Parser"
                                                ".")));
  // Anything but literals is left to the installation.
  static_assert(Vorn::detail::SpelledPathIsValid(SPELLED(kPath)));
  static_assert(Vorn::detail::SpelledPathIsValid(SPELLED(Path())));
}

// All the cases under one literal top-level name share a key, wherever they are; a path the
// compiler cannot read gets a key of its own place.
constexpr unsigned long long Key(const char* spelling, int line = 1, const char* file = "a.cpp") {
  return Vorn::detail::TopLevelKey(spelling, file, line);
}

TEST(CompareTest, CasesOfOneTopLevelSuiteShareTheirKey) {
  static_assert(Key(SPELLED("Parser.Limits")) == Key(SPELLED("Parser"), 2, "b.cpp"));
  static_assert(Key(SPELLED("Parser.Limits")) == Key(SPELLED("Par"
                                                             "ser.Digits")));
  static_assert(Key(SPELLED("Parser")) != Key(SPELLED("Parsers")));
  static_assert(Key(SPELLED("Parser")) != Key(SPELLED(Parser)));
  static_assert(Key(SPELLED(kPath)) == Key(SPELLED(kPath)));
  static_assert(Key(SPELLED(kPath)) != Key(SPELLED(kOther)));
  static_assert(Key(SPELLED(kPath), 1) != Key(SPELLED(kPath), 2));
  static_assert(Key(SPELLED(kPath), 1, "a.cpp") != Key(SPELLED(kPath), 1, "b.cpp"));
}

std::string MessageOf(const Vorn::TestFailure& failure) {
  return tessil::utility::UTF16ToUTF8(failure.Message());
}

// Outside a VORN_TEST body a message names the enclosing function, and an expectation has nowhere
// to be recorded: it fails at once, as a check does.
TEST(CompareTest, OutsideACaseBodyTheMessageNamesTheFunction) {
  const int line = __LINE__ + 2;
  try {
    VORN_EXPECT_EQ(1 + 1, 3);
    FAIL() << "the expectation did not throw";
  } catch (const Vorn::TestFailure& failure) {
    EXPECT_EQ(MessageOf(failure), "1 + 1 == 3 (2 vs 3); file: " + std::string(__FILE__) +
                                      "; line: " + std::to_string(line) + "; function: TestBody");
  }
}

TEST(CompareTest, TextThatIsNotASCIIReachesTheMessageAsUTF16) {
  try {
    VORN_CHECK_EQ(std::string("Grüße"), "Grüsse");
    FAIL() << "the check did not throw";
  } catch (const Vorn::TestFailure& failure) {
    const UTF16String message = failure.Message();
    const UTF16String text =
        u"std::string(\"Grüße\") == \"Grüsse\" (\"Grüße\" vs \"Grüsse\"); file: ";
    EXPECT_EQ(message.substr(0, text.size()), text);
  }
}

}  // namespace
