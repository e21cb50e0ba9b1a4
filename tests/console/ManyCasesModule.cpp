// A test module of many cases, for runs that deal them to helpers: cases that take 30 us each
// (enough for a long run to be dealt), some writing to the trace stream, some of them several
// lines, every 97th failing, and one erring two thirds of the way, which ends the run.
//
// The tree it adds:
//   Many    S0 ... S29, each c0 ... c99
#include <chrono>
#include <stdexcept>
#include <string>

#include <Vorn/VornUnitTesting.h>

namespace {

constexpr int kSuites = 30;
constexpr int kCases = 100;
constexpr int kErring = 2000;

// Returns prefix followed by the number, as a name.
UTF16String Named(const char16_t* prefix, int number) {
  UTF16String name(prefix);
  for (const char digit : std::to_string(number)) name.push_back(static_cast<char16_t>(digit));
  return name;
}

class Numbered : public Vorn::TestCaseBase {
 public:
  explicit Numbered(int number)
      : Vorn::TestCaseBase(Named(u"c", number % kCases)), number_(number) {}
  void Execute(Vorn::TestContext& context) override {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(30);
    while (std::chrono::steady_clock::now() < until) {
    }
    if (number_ % 3 == 0) context.TraceOut() << u"case " << number_ << std::endl;
    if (number_ % 10 == 0) context.TraceOut() << u"first line\nsecond line" << std::endl;
    if (number_ == kErring) throw std::runtime_error("two thirds");
    if (number_ % 97 == 0) Vorn::ThrowTestFailure("every 97th", "Many.cpp", number_, "Execute");
  }

 private:
  int number_;
};

Vorn::Test* MakeMany() {
  auto* many = new Vorn::TestSuite("Many");
  for (int suite = 0; suite < kSuites; ++suite) {
    auto* inner = new Vorn::TestSuite(Named(u"S", suite));
    for (int i = 0; i < kCases; ++i) inner->AddTest(new Numbered(suite * kCases + i));
    many->AddTest(inner);
  }
  return many;
}

const Vorn::TestRegistration registerMany("Many", &MakeMany);

}  // namespace
