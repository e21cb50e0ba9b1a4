// The tests of a module that CTest runs one by one through vorn_discover_tests:
//   Parser     Digits (t1, t10, Single), Fails
//   Lexer      Tokens, "with space", "Odd[1];x"
//   rootless   Case (a top-level name that begins with "root")
//   Table      rows named with a line break and with quotes
// With VORN_BROKEN_FACTORY the module's factory throws instead, so that listing it fails.
#include <Vorn/VornUnitTesting.h>

#include <initializer_list>
#include <stdexcept>

namespace {

class Passes : public Vorn::TestCaseBase {
 public:
  explicit Passes(const char16_t* name) : Vorn::TestCaseBase(UTF16String(name)) {}
  void Execute(Vorn::TestContext&) override { VORN_CHECK(1 + 1 == 2); }
};

class Fails : public Vorn::TestCaseBase {
 public:
  Fails() : Vorn::TestCaseBase("Fails") {}
  void Execute(Vorn::TestContext&) override {
    Vorn::ThrowTestFailure("1 + 1 == 3", "DiscoveredTests.cpp", 22, "Execute");
  }
};

Vorn::TestSuite* Suite(const char* name, std::initializer_list<Vorn::Test*> children) {
  auto* suite = new Vorn::TestSuite(name);
  for (Vorn::Test* child : children) suite->AddTest(child);
  return suite;
}

Vorn::Test* MakeParser() {
#ifdef VORN_BROKEN_FACTORY
  throw std::runtime_error("the parser's tests cannot be made");
#else
  return Suite(
      "Parser",
      {Suite("Digits", {new Passes(u"t1"), new Passes(u"t10"), new Passes(u"Single")}), new Fails});
#endif
}

Vorn::Test* MakeLexer() {
  return Suite("Lexer",
               {new Passes(u"Tokens"), new Passes(u"with space"), new Passes(u"Odd[1];x")});
}

Vorn::Test* MakeRootless() { return Suite("rootless", {new Passes(u"Case")}); }

struct NamedRow {
  const char* name;
};
const NamedRow kRows[] = {{"line\nbreak"}, {"say \"hi\""}};

VORN_TEST_TABLE("Table", kRows, row) { VORN_CHECK(row.name[0] != '\0'); }

const Vorn::TestRegistration registerLexer("Lexer", &MakeLexer);
const Vorn::TestRegistration registerParser("Parser", &MakeParser);
const Vorn::TestRegistration registerRootless("rootless", &MakeRootless);

}  // namespace
