// Fuzzes whole requests: the bytes build a tree of suites and cases (cases that pass, fail, throw
// the framework's errors, foundation or standard exceptions or anything else, and write to the
// request's stream) and choose listing and run requests with their paths. Each request goes
// through the driver into a string stream, and its whole output must be what a model of the
// output, written from the output's definition, says, with the tick counts masked.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <Vorn/TestDriver.h>
#include <Vorn/TestFailure.h>
#include <Vorn/TestSuite.h>
#include <Vorn/ValuePrinter.h>
#include <VornFoundation/Exception.h>
#include <tessil/UTF16Stream.h>
#include <tessil/UTF16String.h>

#include "FuzzSupport.h"

namespace {

using vorn_fuzz::AsHost;
using vorn_fuzz::AsModel;
using vorn_fuzz::Check;

// How a case's body ends.
enum class Outcome {
  kPass,
  kFailure,
  kTestError,
  kException,
  kStandard,
  kOther,
  kMaxValue = kOther
};

// A node of the tree as the model sees it.
struct Node {
  bool isSuite = false;
  std::string narrowName;  // a suite's name as given to its constructor
  std::u16string name;     // the node's name
  Outcome outcome = Outcome::kPass;
  std::string text;     // the failure's check text, or the exception's description
  int line = 0;         // the failure's line
  bool speaks = false;  // whether the body writes a line to the request's stream
  std::u16string says;  // that line
  std::vector<Node> children;
};

// Stands for the tick count in the model's output; no name holds it.
constexpr char16_t kTicks = u'\xffff';

Node BuildCase(FuzzedDataProvider& input) {
  Node node;
  node.name = vorn_fuzz::Units(input, 3);
  node.outcome = input.ConsumeEnum<Outcome>();
  // Narrow texts without the zero that would end them.
  for (const char byte : vorn_fuzz::Bytes(input, 4)) node.text += byte == '\0' ? '0' : byte;
  node.line = input.ConsumeIntegral<int>();
  node.speaks = input.ConsumeIntegralInRange(0, 3) == 0;
  if (node.speaks) node.says = vorn_fuzz::Units(input, 4);
  return node;
}

// Builds a suite of up to four children, at most depth levels deep, from at most budget nodes.
Node BuildSuite(FuzzedDataProvider& input, std::string narrowName, int depth, int& budget) {
  Node suite;
  suite.isSuite = true;
  suite.name = vorn_fuzz::Widened(narrowName);
  suite.narrowName = std::move(narrowName);
  const int children = input.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < children && budget > 0 && input.remaining_bytes() != 0; ++i) {
    --budget;
    if (depth > 0 && input.ConsumeIntegralInRange(0, 2) == 0) {
      suite.children.push_back(BuildSuite(input, vorn_fuzz::Bytes(input, 3), depth - 1, budget));
    } else {
      suite.children.push_back(BuildCase(input));
    }
  }
  return suite;
}

// A case that does what its node says.
class Case : public Vorn::TestCaseBase {
 public:
  explicit Case(const Node& node) : TestCaseBase(AsHost(node.name)), node_(node) {}

  void Execute(Vorn::TestContext& context) override {
    if (node_.speaks) context.TraceOut() << AsHost(node_.says) << std::endl;
    switch (node_.outcome) {
      case Outcome::kPass:
        return;
      case Outcome::kFailure:
        Vorn::ThrowTestFailure(node_.text.c_str(), "Fuzzed.cpp", node_.line, "Execute");
      case Outcome::kTestError:
        throw Vorn::TestError();
      case Outcome::kException:
        throw Vorn::Exception(node_.text.c_str());
      case Outcome::kStandard:
        throw std::runtime_error(node_.text);
      case Outcome::kOther:
        throw 42;
    }
  }

 private:
  const Node& node_;
};

Vorn::Test* Make(const Node& node) {
  if (!node.isSuite) return new Case(node);
  auto* suite = new Vorn::TestSuite(node.narrowName);
  for (const Node& child : node.children) suite->AddTest(Make(child));
  return suite;
}

VORN_FUZZ_MODEL std::u16string Widen(const std::string& narrow) {
  std::u16string units;
  for (const char byte : narrow) units += static_cast<char16_t>(static_cast<unsigned char>(byte));
  return units;
}

VORN_FUZZ_MODEL std::u16string Banner(const std::u16string& title, const std::u16string& path) {
  const std::u16string heading = title + (path.empty() ? u"" : u" (" + path + u")") + u":";
  return heading + u"\n" + std::u16string(heading.size(), u'-') + u"\n";
}

VORN_FUZZ_MODEL void ListCases(const Node& node, std::u16string& path,
                               const vorn_fuzz::SelectionModel& selection, std::u16string& out) {
  if (!node.isSuite) {
    if (selection.IsSelected(path + node.name)) {
      out += vorn_fuzz::DisplayPath(path) + node.name + u"\n";
    }
    return;
  }
  const std::size_t length = path.size();
  path += node.name + u".";
  for (const Node& child : node.children) ListCases(child, path, selection, out);
  path.resize(length);
}

// The output of a listing of the tree under root with the path.
VORN_FUZZ_MODEL std::u16string ListOutput(const Node& root, const std::u16string& path) {
  vorn_fuzz::SelectionModel selection;
  selection.Select(path);
  std::u16string out = Banner(u"Installed tests", path);
  std::u16string walked;
  ListCases(root, walked, selection, out);
  return out + u"\n";
}

// The state of a run as the model keeps it.
struct Run {
  vorn_fuzz::SelectionModel selection;
  bool terminated = false;
  std::vector<std::u16string> passed;
  std::vector<std::u16string> failed;
  std::u16string out;
};

// Walks node as a run does; answers whether the walk goes on.
VORN_FUZZ_MODEL bool RunCases(const Node& node, std::u16string& path, Run& run) {
  if (node.isSuite) {
    const std::size_t length = path.size();
    path += node.name + u".";
    if (!run.terminated) {
      for (const Node& child : node.children) {
        if (!RunCases(child, path, run)) break;
      }
    }
    path.resize(length);
    return !run.terminated;
  }
  const std::u16string name = path + node.name;
  if (!run.selection.IsSelected(name)) return !run.terminated;
  run.out += u"Running: " + vorn_fuzz::DisplayPath(path) + node.name + u"\n";
  if (node.speaks) run.out += node.says + u"\n";
  std::u16string log = u"Test: " + name + u"\nElapsed Time: " + kTicks + u" clock ticks.\n";
  switch (node.outcome) {
    case Outcome::kPass:
      run.passed.push_back(name);
      break;
    case Outcome::kFailure:
      log += Widen(node.text + "; file: Fuzzed.cpp; line: " + std::to_string(node.line) +
                   "; function: Execute") +
             u"\n";
      run.failed.push_back(name);
      break;
    case Outcome::kTestError:
      log += u"class TestError!\n";
      run.failed.push_back(name);
      run.terminated = true;
      break;
    case Outcome::kException:
      // A What() that is no UTF-8 is told as such, the bytes quoted as a value is.
      log += Widen(tessil::utility::IsValidUTF8(node.text)
                       ? node.text
                       : "What() returned invalid UTF-8: " +
                             Vorn::ValueText(std::string_view(node.text))) +
             u"\n";
      run.failed.push_back(name);
      run.terminated = true;
      break;
    case Outcome::kStandard:
    case Outcome::kOther:
      log += u"Unknown Error!\n";
      run.failed.push_back(name);
      run.terminated = true;
      break;
  }
  run.out += log + u"\n";
  if (run.terminated) run.out += u"Test sequence terminated!\n";
  return !run.terminated;
}

// The output of a run of the tree under root with the path.
VORN_FUZZ_MODEL std::u16string RunOutput(const Node& root, const std::u16string& path) {
  Run run;
  run.selection.Select(path);
  run.out = Banner(u"Running tests", path);
  std::u16string walked;
  RunCases(root, walked, run);
  const std::size_t total = run.passed.size() + run.failed.size();
  run.out += u"\nTest Summary:\n    " + Widen(std::to_string(total)) + u" test(s) were run.\n    " +
             Widen(std::to_string(run.failed.size())) + u" test(s) failed.\n";
  if (!run.failed.empty()) {
    run.out += u"    Failed tests:\n";
    for (const std::u16string& name : run.failed) run.out += u"        " + name + u"\n";
  }
  return run.out;
}

// Tells whether actual is expected with a decimal number wherever expected holds kTicks.
VORN_FUZZ_MODEL bool MatchesWithTicks(const std::u16string& expected,
                                      const std::u16string& actual) {
  std::size_t at = 0;
  for (const char16_t unit : expected) {
    if (unit == kTicks) {
      const std::size_t digits = at;
      while (at < actual.size() && actual[at] >= u'0' && actual[at] <= u'9') ++at;
      if (at == digits) return false;
    } else {
      if (at == actual.size() || actual[at] != unit) return false;
      ++at;
    }
  }
  return at == actual.size();
}

void CheckOutput(const std::u16string& expected, const UTF16String& actual, const char* property) {
  if (MatchesWithTicks(expected, AsModel(actual))) return;
  std::fprintf(stderr, "--- expected (U+FFFF for the ticks) ---\n%s--- actual ---\n%s--- end ---\n",
               tessil::utility::UTF16ToUTF8(AsHost(expected)).c_str(),
               tessil::utility::UTF16ToUTF8(actual).c_str());
  Check(false, property);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  int budget = 40;
  const Node root = BuildSuite(input, "root", 5, budget);
  Vorn::TestDriver::Terminate();
  Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
  for (const Node& child : root.children) vorn_fuzz::reach::Access::AddTest(*driver, Make(child));
  const int requests = input.ConsumeIntegralInRange(1, 3);
  for (int i = 0; i < requests; ++i) {
    const bool list = input.ConsumeBool();
    const std::u16string path = vorn_fuzz::RequestPath(input, 4);
    tessil::oUTF16StringStream out;
    driver->Context().SetTraceOut(out);
    if (list) {
      driver->List(AsHost(path));
      CheckOutput(ListOutput(root, path), out.str(), "a listing writes what the model lists");
    } else {
      driver->Run(AsHost(path));
      CheckOutput(RunOutput(root, path), out.str(), "a run writes what the model runs");
    }
    Check(vorn_fuzz::reach::IsIdle(driver->Context()), "the context is idle after a request");
  }
  Vorn::TestDriver::Terminate();
  return 0;
}
