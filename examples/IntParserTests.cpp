// The tests of ParseInt, registered with the framework when this module is loaded.
//
// The tree they form:
//   Parser
//     Digits      Single, Many, Signs
//     Limits      Max, Min, Overflow, Underflow
//     Rejects     Empty, LoneSign, Letters, Spaces
#include <Vorn/VornUnitTesting.h>

#include "IntParser.h"

namespace {

using example::ParseInt;
using example::ParseStatus;

// Checks that text parses to expected.
bool ParsesTo(const char* text, std::int32_t expected) {
  const example::ParseResult result = ParseInt(text);
  return result.status == ParseStatus::kOk && result.value == expected;
}

// Checks that text is refused with status.
bool Refuses(const char* text, ParseStatus status) {
  const example::ParseResult result = ParseInt(text);
  return result.status == status && result.value == 0;
}

// A test case from a name and a body: the shape of most small tests.
template <typename Body>
class Case : public Vorn::TestCaseBase {
 public:
  Case(const char* name, Body body) : Vorn::TestCaseBase(name), body_(body) {}
  void Execute(Vorn::TestContext&) override { body_(); }

 private:
  Body body_;
};

template <typename Body>
Vorn::Test* MakeCase(const char* name, Body body) {
  return new Case<Body>(name, body);
}

// A case written out in full, for tests that need state or the request's output stream.
class Many : public Vorn::TestCaseBase {
 public:
  Many() : Vorn::TestCaseBase("Many") {}

  void Execute(Vorn::TestContext&) override {
    VORN_CHECK(ParsesTo("1234", 1234));
    VORN_CHECK(ParsesTo("000042", 42));
    VORN_CHECK(ParsesTo("2147483647", 2147483647));
  }
};

Vorn::Test* MakeParserSuite() {
  auto* parser = new Vorn::TestSuite("Parser");

  auto* digits = new Vorn::TestSuite("Digits");
  digits->AddTest(MakeCase("Single", [] { VORN_CHECK(ParsesTo("7", 7)); }));
  digits->AddTest(new Many);
  digits->AddTest(MakeCase("Signs", [] {
    VORN_CHECK(ParsesTo("+15", 15));
    VORN_CHECK(ParsesTo("-15", -15));
    VORN_CHECK(ParsesTo("-0", 0));
  }));
  parser->AddTest(digits);

  auto* limits = new Vorn::TestSuite("Limits");
  limits->AddTest(MakeCase("Max", [] { VORN_CHECK(ParsesTo("2147483647", 2147483647)); }));
  limits->AddTest(MakeCase("Min", [] { VORN_CHECK(ParsesTo("-2147483648", -2147483647 - 1)); }));
  limits->AddTest(MakeCase("Overflow", [] {
    VORN_CHECK(Refuses("2147483648", ParseStatus::kOverflow));
    VORN_CHECK(Refuses("99999999999999999999", ParseStatus::kOverflow));
  }));
  limits->AddTest(
      MakeCase("Underflow", [] { VORN_CHECK(Refuses("-2147483649", ParseStatus::kOverflow)); }));
  parser->AddTest(limits);

  auto* rejects = new Vorn::TestSuite("Rejects");
  rejects->AddTest(MakeCase("Empty", [] { VORN_CHECK(Refuses("", ParseStatus::kEmpty)); }));
  rejects->AddTest(MakeCase("LoneSign", [] {
    VORN_CHECK(Refuses("-", ParseStatus::kInvalid));
    VORN_CHECK(Refuses("+", ParseStatus::kInvalid));
  }));
  rejects->AddTest(MakeCase("Letters", [] { VORN_CHECK(Refuses("12a", ParseStatus::kInvalid)); }));
  rejects->AddTest(MakeCase("Spaces", [] { VORN_CHECK(Refuses(" 12", ParseStatus::kInvalid)); }));
  parser->AddTest(rejects);

  return parser;
}

// Registers the suite as this module is loaded; the host installs it into the driver.
const Vorn::TestRegistration registerParser("Parser", &MakeParserSuite);

}  // namespace
