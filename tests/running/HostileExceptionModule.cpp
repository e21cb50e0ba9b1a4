// The exceptions of the hostile module: every throw happens here, every catch elsewhere.
#include "HostileExceptionModule.h"

#include <exception>
#include <stdexcept>

#include <Vorn/VornUnitTesting.h>

namespace hostile_module {

// The text given to the base constructor cannot come back through What(), because the override
// throws before it returns anything. Code that asks for the text while handling this exception
// meets a second one, a std::runtime_error whose own text is the readable "inner".
class WhatThrows : public Vorn::Exception {
 public:
  WhatThrows() : Vorn::Exception("never read") {}
  const char* What() const override { throw std::runtime_error("inner"); }
};

// An int has no text to ask for, so the type is all that can be told about the second exception.
class WhatThrowsInt : public Vorn::Exception {
 public:
  WhatThrowsInt() : Vorn::Exception("never read") {}
  const char* What() const override { throw 7; }
};

// Each What() throws a fresh object of the same class, so code that kept asking the newest
// exception for its text would never finish. Describing it needs a limit on the depth.
class WhatThrowsItself : public Vorn::Exception {
 public:
  WhatThrowsItself() : Vorn::Exception("never read") {}
  const char* What() const override { throw WhatThrowsItself(); }
};

class WhatNull : public Vorn::Exception {
 public:
  WhatNull() : Vorn::Exception("never read") {}
  const char* What() const override { return nullptr; }
};

class WhatInvalid : public Vorn::Exception {
 public:
  WhatInvalid() : Vorn::Exception("never read") {}
  // The byte \xc3 opens a two-byte UTF-8 sequence, but "(" is 0x28 and no continuation byte, which
  // lies in 0x80 to 0xBF. As "(" is no hex digit either, it also ends the escape.
  const char* What() const override { return "caf\xc3("; }
};

// The override must be noexcept like the one in std::exception, and an exception leaving it would
// end the process. The standard kinds therefore return bad values instead of throwing.
class StandardWhatNull : public std::exception {
 public:
  const char* what() const noexcept override { return nullptr; }
};

class StandardWhatInvalid : public std::exception {
 public:
  // The byte 0xff occurs nowhere in valid UTF-8, so this text is invalid from its first byte.
  const char* what() const noexcept override { return "\xff"; }
};

namespace {

class Case : public Vorn::TestCaseBase {
 public:
  Case(const char* name, Hostile hostile, bool throws)
      : Vorn::TestCaseBase(name), hostile_(hostile), throws_(throws) {}
  void Execute(Vorn::TestContext&) override {
    if (throws_) Throw(hostile_);
  }

 private:
  Hostile hostile_;
  bool throws_;
};

// The names become suite names in MakeSuite() and thus parts of the test paths: "ThrowsInt" is
// reached as Hostile.ThrowsInt. The rows in the tests must spell them the same way.
const struct {
  Hostile hostile;
  const char* name;
} kKinds[] = {
    {Hostile::kWhatThrows, "ThrowsRuntimeError"},
    {Hostile::kWhatThrowsInt, "ThrowsInt"},
    {Hostile::kWhatThrowsItself, "ThrowsItself"},
    {Hostile::kWhatNull, "ReturnsNull"},
    {Hostile::kWhatInvalid, "ReturnsInvalid"},
    {Hostile::kStandardWhatNull, "StandardReturnsNull"},
    {Hostile::kStandardWhatInvalid, "StandardReturnsInvalid"},
};

}  // namespace

void Throw(Hostile hostile) {
  switch (hostile) {
    case Hostile::kWhatThrows:
      throw WhatThrows();
    case Hostile::kWhatThrowsInt:
      throw WhatThrowsInt();
    case Hostile::kWhatThrowsItself:
      throw WhatThrowsItself();
    case Hostile::kWhatNull:
      throw WhatNull();
    case Hostile::kWhatInvalid:
      throw WhatInvalid();
    case Hostile::kStandardWhatNull:
      throw StandardWhatNull();
    case Hostile::kStandardWhatInvalid:
      throw StandardWhatInvalid();
  }
  // Reached only when the value matches no enumerator. Throw() is declared [[noreturn]], and
  // returning from such a function is undefined behaviour, so this path has to throw as well.
  throw 0;
}

Vorn::Test* MakeSuite() {
  auto* hostile = new Vorn::TestSuite("Hostile");
  for (const auto& kind : kKinds) {
    auto* suite = new Vorn::TestSuite(kind.name);
    // Throws has to come before Later: its error ends the run, and the tests expect Later to be
    // reported as unrun. With the order swapped, Later would run first and nothing would be left
    // over.
    suite->AddTest(new Case("Throws", kind.hostile, true));
    suite->AddTest(new Case("Later", kind.hostile, false));
    hostile->AddTest(suite);
  }
  return hostile;
}

}  // namespace hostile_module
