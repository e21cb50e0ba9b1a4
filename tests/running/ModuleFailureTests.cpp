// The framework's runner classifying what a separate module throws, through the shared library.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <Vorn/VornUnitTesting.h>

#include "FailureModule.h"
#include "OutputText.h"

namespace {

using vorn_test::MaskTicks;
using vorn_test::Utf16;
using vorn_test::Utf8;

// The output of a request that runs one case of Module.Errors, which logs logged and stops.
std::string ErrorRun(const std::string& name, const std::string& logged) {
  // The underline is as long as the heading: "Running tests (Module.Errors.Integer):" has 38
  // characters and gets 38 dashes.
  const std::string heading = "Running tests (Module.Errors." + name + "):";
  return heading + "\n" + std::string(heading.size(), '-') + "\n" + "Running: Module.Errors." +
         name + "\n" + "Test: root.Module.Errors." + name + "\n" +
         "Elapsed Time: N clock ticks.\n" + logged + "\n" +
         "\n"
         "Test sequence terminated!\n"
         "\n"
         "Test Summary:\n"
         "    1 test(s) were run.\n"
         "    1 test(s) failed.\n"
         "    Failed tests:\n"
         "        root.Module.Errors." +
         name + "\n";
}

// The output of the four cases of Module.Checks, shared by the two rows that run them. @CHECK@
// stands for a failure message whose file and line are known only to the module, and the test
// fills it in. The location of Guarded is fixed text. What Talks writes appears before its "Test:"
// line, because it is written while the case is still running.
const char kChecksBlock[] =
    "Running: Module.Checks.Pass\n"
    "Test: root.Module.Checks.Pass\n"
    "Elapsed Time: N clock ticks.\n"
    "\n"
    "Running: Module.Checks.Check\n"
    "Test: root.Module.Checks.Check\n"
    "Elapsed Time: N clock ticks.\n"
    "@CHECK@\n"
    "\n"
    "Running: Module.Checks.Guarded\n"
    "Test: root.Module.Checks.Guarded\n"
    "Elapsed Time: N clock ticks.\n"
    "guarded; file: FailureModule; line: 7; function: Guarded\n"
    "\n"
    "Running: Module.Checks.Talks\n"
    "written by the module\n"
    "Test: root.Module.Checks.Talks\n"
    "Elapsed Time: N clock ticks.\n"
    "\n";

// The expected text is a std::string because the rows join it from pieces. The marker in it is
// still unreplaced.
struct ModuleRow {
  const char* name;
  const char* path;
  std::string expected;
};

// Shows a row by its name in GoogleTest's messages instead of printing the whole expected output.
void PrintTo(const ModuleRow& row, std::ostream* os) { *os << row.name; }

// Failed checks let the run go on, while an error ends it. Module.Checks alone therefore gives 4
// run and 2 failed. The whole module adds the first case of Module.Errors and stops there, giving
// 4 + 1 = 5 run and 2 + 1 = 3 failed. The underlines written out here must match their headings,
// 30 dashes for Module.Checks and 23 for Module.
const ModuleRow kModuleRows[] = {
    {"Checks", "Module.Checks",
     std::string("Running tests (Module.Checks):\n"
                 "------------------------------\n") +
         kChecksBlock +
         "\n"
         "Test Summary:\n"
         "    4 test(s) were run.\n"
         "    2 test(s) failed.\n"
         "    Failed tests:\n"
         "        root.Module.Checks.Check\n"
         "        root.Module.Checks.Guarded\n"},
    {"TestError", "Module.Errors.TestError", ErrorRun("TestError", "class TestError!")},
    {"Foundation", "Module.Errors.Foundation",
     ErrorRun("Foundation", "foundation text from the module")},
    {"Derived", "Module.Errors.Derived", ErrorRun("Derived", "derived text from the module")},
    {"Standard", "Module.Errors.Standard", ErrorRun("Standard", "Unknown Error!")},
    {"Integer", "Module.Errors.Integer", ErrorRun("Integer", "Unknown Error!")},
    {"WholeModuleStopsAtTheFirstError", "Module",
     std::string("Running tests (Module):\n"
                 "-----------------------\n") +
         kChecksBlock +
         "Running: Module.Errors.TestError\n"
         "Test: root.Module.Errors.TestError\n"
         "Elapsed Time: N clock ticks.\n"
         "class TestError!\n"
         "\n"
         "Test sequence terminated!\n"
         "\n"
         "Test Summary:\n"
         "    5 test(s) were run.\n"
         "    3 test(s) failed.\n"
         "    Failed tests:\n"
         "        root.Module.Checks.Check\n"
         "        root.Module.Checks.Guarded\n"
         "        root.Module.Errors.TestError\n"},
};

// Each request gets a driver of its own, into which the registry installs the module's suite anew,
// and none is left behind.
class ModuleRun : public ::testing::TestWithParam<ModuleRow> {
 protected:
  // Terminating comes first so that the suite goes into a new driver, and registering comes before
  // installing because only registered suites are installed.
  void SetUp() override {
    Vorn::TestDriver::Terminate();
    Vorn::TestRegistry::RegisterTest(u"Module", &failure_module::MakeSuite);
    Vorn::TestRegistry::InstallRegisteredTests();
  }
  void TearDown() override { Vorn::TestDriver::Terminate(); }
};

// Compares the complete output of one request, so the order of the cases, the logged texts and the
// counts are checked together.
TEST_P(ModuleRun, ClassifiesWhatTheModuleThrows) {
  Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
  tessil::oUTF16StringStream out;
  driver->Context().SetTraceOut(out);
  driver->Run(Utf16(GetParam().path));

  // A copy, because the parameter is const and the marker has to be replaced.
  std::string expected = GetParam().expected;
  const std::string marker = "@CHECK@";
  // The marker occurs at most once in a row, so one replacement is enough. Rows that run a single
  // error case have none: find() gives npos and their text stays as it is.
  const std::size_t at = expected.find(marker);
  if (at != std::string::npos) {
    // File and line are asked from the module, so moving the check within its source does not
    // break this test. The expression and the function name are fixed here and must follow the
    // module.
    expected.replace(at, marker.size(),
                     std::string("answer == 42; file: ") + failure_module::SourceFile() +
                         "; line: " + std::to_string(failure_module::CheckLine()) +
                         "; function: Execute");
  }
  // The expected texts hold N for the tick counts, so the output is masked before it is compared.
  EXPECT_EQ(MaskTicks(Utf8(out.str())), expected);
}

// Each row's name ends up in a test name and must be unique among the rows.
INSTANTIATE_TEST_SUITE_P(Kinds, ModuleRun, ::testing::ValuesIn(kModuleRows),
                         [](const ::testing::TestParamInfo<ModuleRow>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
