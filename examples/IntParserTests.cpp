// The tests of ParseInt, registered with the framework when this module is loaded.
//
// The tree they form:
//   Parser
//     Digits      Single, Many, Signs
//     Limits      Max, Min, Overflow, Underflow
//     Rejects     Empty, LoneSign, Letters, Spaces
#include <Vorn/VornUnitTesting.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>

#include "IntParser.h"

using example::ParseInt;
using example::ParseStatus;

// Failure messages show a status by its name rather than its number.
template <>
struct Vorn::ValuePrinter<ParseStatus> {
  static void Print(std::ostream& out, ParseStatus status) {
    static const char* const kNames[] = {"kOk", "kEmpty", "kInvalid", "kOverflow"};
    out << kNames[static_cast<int>(status)];
  }
};

namespace {

// Returns the number text parses to, or nothing when it is refused.
std::optional<std::int32_t> ParsedValue(const char* text) {
  const example::ParseResult result = ParseInt(text);
  if (result.status != ParseStatus::kOk) return std::nullopt;
  return result.value;
}

VORN_TEST("Parser.Digits", Single) {
  const example::ParseResult result = ParseInt("7");
  VORN_CHECK_EQ(result.status, ParseStatus::kOk);
  VORN_CHECK_EQ(result.value, 7);
}

// Expectations: a failure is reported and the case goes on, so one run shows every wrong input.
VORN_TEST("Parser.Digits", Many) {
  VORN_EXPECT_EQ(ParsedValue("1234"), 1234);
  VORN_EXPECT_EQ(ParsedValue("000042"), 42);
  VORN_EXPECT_EQ(ParsedValue("2147483647"), 2147483647);
}

VORN_TEST("Parser.Digits", Signs) {
  VORN_CHECK_EQ(ParsedValue("+15"), 15);
  VORN_CHECK_EQ(ParsedValue("-15"), -15);
  VORN_CHECK_EQ(ParsedValue("-0"), 0);
}

VORN_TEST("Parser.Limits", Max) {
  VORN_CHECK_EQ(ParsedValue("2147483647"), std::numeric_limits<std::int32_t>::max());
}

VORN_TEST("Parser.Limits", Min) {
  VORN_CHECK_EQ(ParsedValue("-2147483648"), std::numeric_limits<std::int32_t>::min());
}

VORN_TEST("Parser.Limits", Overflow) {
  VORN_CHECK_EQ(ParseInt("2147483648").status, ParseStatus::kOverflow);
  VORN_CHECK_EQ(ParseInt("99999999999999999999").status, ParseStatus::kOverflow);
}

VORN_TEST("Parser.Limits", Underflow) {
  VORN_CHECK_EQ(ParseInt("-2147483649").status, ParseStatus::kOverflow);
}

// A table: one case per row, named by the row.
struct Refusal {
  const char* name;
  const char* texts[2];  // one or two inputs; the second may be missing
  ParseStatus status;
};

const Refusal kRefusals[] = {
    {"Empty", {""}, ParseStatus::kEmpty},
    {"LoneSign", {"-", "+"}, ParseStatus::kInvalid},
    {"Letters", {"12a"}, ParseStatus::kInvalid},
    {"Spaces", {" 12"}, ParseStatus::kInvalid},
};

VORN_TEST_TABLE("Parser.Rejects", kRefusals, row) {
  for (const char* text : row.texts) {
    if (text == nullptr) continue;
    const example::ParseResult result = ParseInt(text);
    VORN_CHECK_EQ(result.status, row.status);
    VORN_CHECK_EQ(result.value, 0);
  }
}

}  // namespace
