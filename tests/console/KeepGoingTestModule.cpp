// A test module whose run meets every kind of error among passing cases.
//
// The tree it adds:
//   KeepGoing   P01 to P12, Throws (throws std::runtime_error), P13 to P25, Crashes (writes
//               through a null pointer), P26 to P37, Hangs (sleeps without end), P38 to P50;
//               every Pnn passes
//   Serial      Alone (tagged [serial][db], passes), Beside (passes)
#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include <Vorn/VornUnitTesting.h>

namespace {

class Case : public Vorn::TestCaseBase {
 public:
  Case(const std::string& name, void (*body)(Vorn::TestContext&))
      : TestCaseBase(name.c_str()), body_(body) {}
  void Execute(Vorn::TestContext& context) override { body_(context); }

 private:
  void (*body_)(Vorn::TestContext&);
};

void Passes(Vorn::TestContext&) {}

// A passing case that carries tags.
class Tagged : public Vorn::TestCaseBase, public Vorn::TestTags {
 public:
  Tagged(const char* name, const char* tags) : TestCaseBase(name), tags_(tags) {}
  std::string_view Tags() const override { return tags_; }
  void Execute(Vorn::TestContext&) override {}

 private:
  const char* tags_;
};

void Throws(Vorn::TestContext&) { throw std::runtime_error("boom"); }

void Crashes(Vorn::TestContext&) {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

void Hangs(Vorn::TestContext&) {
  while (true) std::this_thread::sleep_for(std::chrono::seconds(1));
}

Vorn::Test* MakeKeepGoing() {
  auto* suite = new Vorn::TestSuite("KeepGoing");
  // After the passing case numbered first, the error case.
  const struct {
    int after;
    const char* name;
    void (*body)(Vorn::TestContext&);
  } errors[] = {{12, "Throws", &Throws}, {25, "Crashes", &Crashes}, {37, "Hangs", &Hangs}};
  const auto* error = errors;
  for (int number = 1; number <= 50; ++number) {
    const std::string digits = std::to_string(number);
    suite->AddTest(new Case((number < 10 ? "P0" : "P") + digits, &Passes));
    if (error != std::end(errors) && error->after == number) {
      suite->AddTest(new Case(error->name, error->body));
      ++error;
    }
  }
  return suite;
}

Vorn::Test* MakeSerial() {
  auto* suite = new Vorn::TestSuite("Serial");
  suite->AddTest(new Tagged("Alone", "[serial][db]"));
  suite->AddTest(new Case("Beside", &Passes));
  return suite;
}

const Vorn::TestRegistration registerKeepGoing("KeepGoing", &MakeKeepGoing);
const Vorn::TestRegistration registerSerial("Serial", &MakeSerial);

}  // namespace
