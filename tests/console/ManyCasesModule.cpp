// A test module of many cases, for runs that deal them to helpers: cases that take 30 us each
// (enough for a long run to be dealt), some writing to the trace stream, some of them several
// lines, every 97th failing, and one erring two thirds of the way, which ends the run.
//
// And a suite whose case tagged [serial] fails when another of its cases runs meanwhile: each of
// the others leaves a file of its name in the current folder while it runs.
//
// And a suite of cases that take 20 ms each, write a line to the trace stream and leave a file
// named after the process they ran in ("where-PROCESS.ran") in the current folder, so that a run
// can tell how many processes ran them; c17 fails, c36 errs and ends the run.
// Where the current folder holds "install-once", only the first process to install the tests there
// can: installation leaves "installed.mark" and throws when it finds one, so that a helper that
// loads the module again (as on Windows) ends before it runs a case, as one that cannot start.
//
// The tree it adds:
//   Many    S0 ... S29, each c0 ... c99
//   Alone   Beside0 ... Beside2, Serial ([serial]), Beside3 ... Beside5
//   Where   c0 ... c39
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include <Vorn/VornUnitTesting.h>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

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

constexpr int kBeside = 6;

std::string MarkOf(int number) { return "alone-beside-" + std::to_string(number) + ".running"; }

class Beside : public Vorn::TestCaseBase {
 public:
  explicit Beside(int number) : Vorn::TestCaseBase(Named(u"Beside", number)), number_(number) {}
  void Execute(Vorn::TestContext&) override {
    const std::string mark = MarkOf(number_);
    if (std::FILE* file = std::fopen(mark.c_str(), "w")) std::fclose(file);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    std::remove(mark.c_str());
  }

 private:
  int number_;
};

class Serial : public Vorn::TestCaseBase, public Vorn::TestTags {
 public:
  Serial() : Vorn::TestCaseBase("Serial") {}
  std::string_view Tags() const override { return "[serial]"; }
  void Execute(Vorn::TestContext&) override {
    for (int number = 0; number < kBeside; ++number) {
      if (std::FILE* file = std::fopen(MarkOf(number).c_str(), "r")) {
        std::fclose(file);
        Vorn::ThrowTestFailure("a case ran beside it", "Alone.cpp", number, "Execute");
      }
    }
  }
};

Vorn::Test* MakeAlone() {
  auto* alone = new Vorn::TestSuite("Alone");
  for (int number = 0; number < kBeside; ++number) {
    if (number == kBeside / 2) alone->AddTest(new Serial);
    alone->AddTest(new Beside(number));
  }
  return alone;
}

constexpr int kWhere = 40;
constexpr int kWhereFailing = 17;
constexpr int kWhereErring = 36;

class Where : public Vorn::TestCaseBase {
 public:
  explicit Where(int number) : Vorn::TestCaseBase(Named(u"c", number)), number_(number) {}
  void Execute(Vorn::TestContext& context) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string mark = "where-" + std::to_string(ProcessNumber()) + ".ran";
    if (std::FILE* file = std::fopen(mark.c_str(), "w")) std::fclose(file);
    context.TraceOut() << u"case " << number_ << std::endl;
    if (number_ == kWhereFailing) Vorn::ThrowTestFailure("fails", "Where.cpp", 1, "Execute");
    if (number_ == kWhereErring) throw std::runtime_error("ends the run");
  }

 private:
  int number_;
  static long ProcessNumber() {
#if defined(_WIN32)
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
  }
};

bool Exists(const char* path) {
  std::FILE* file = std::fopen(path, "r");
  if (file != nullptr) std::fclose(file);
  return file != nullptr;
}

Vorn::Test* MakeWhere() {
  if (Exists("install-once")) {
    if (Exists("installed.mark")) throw std::runtime_error("installed in this folder already");
    if (std::FILE* file = std::fopen("installed.mark", "w")) std::fclose(file);
  }
  auto* where = new Vorn::TestSuite("Where");
  for (int number = 0; number < kWhere; ++number) where->AddTest(new Where(number));
  return where;
}

const Vorn::TestRegistration registerMany("Many", &MakeMany);
const Vorn::TestRegistration registerAlone("Alone", &MakeAlone);
const Vorn::TestRegistration registerWhere("Where", &MakeWhere);

}  // namespace
