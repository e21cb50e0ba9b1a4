// A host that goes through initialise, load, install, run, terminate and unload twice, with a
// different module the second time: the second run has the second module's tests only, and no
// installation calls into the unloaded one. And a test body that loads a module and installs it
// while its own run walks the tree.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <ConsolePlatform/DynamicLibrary.h>
#include <Vorn/VornUnitTesting.h>
#include <tessil/Console.h>

#include "Cases.h"
#include "OutputText.h"

namespace {

using vorn_test::MaskTicks;
using vorn_test::Utf16;
using vorn_test::Utf8;

// The whole output of a run of the cases Case of HandNAME and MacroNAME.
std::string RunOf(const std::string& name) {
  std::string text =
      "Running tests:\n"
      "--------------\n";
  for (const char* kind : {"Hand", "Macro"}) {
    const std::string qualified = std::string(kind) + name + ".Case";
    text += "Running: " + qualified + "\nTest: root." + qualified +
            "\nElapsed Time: N clock ticks.\n\n";
  }
  return text +
         "\n"
         "Test Summary:\n"
         "    2 test(s) were run.\n"
         "    0 test(s) failed.\n";
}

TEST(Reload, TheSecondModuleRunsAloneAfterTheFirstIsUnloaded) {
  const struct {
    const char* file;
    const char* name;
  } kModules[] = {{VORN_RELOAD_FIRST, "First"}, {VORN_RELOAD_SECOND, "Second"}};
  for (const auto& module : kModules) {
    Vorn::UnitTesting::Initialize();
    vorn_console::platform::DynamicLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load(module.file, error)) << error;
    Vorn::TestRegistry::InstallRegisteredTests();
    tessil::oUTF16StringStream out;
    EXPECT_TRUE(tessil::console::CommandRegistry::Invoke(Utf16("test.run"), Utf16(""), out));
    EXPECT_EQ(MaskTicks(Utf8(out.str())), RunOf(module.name)) << module.name;
    Vorn::UnitTesting::Terminate();
    library.Unload();
  }
  // Nothing of either module is left to install.
  Vorn::TestRegistry::InstallRegisteredTests();
  tessil::oUTF16StringStream out;
  Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
  driver->Context().SetTraceOut(out);
  driver->List(Utf16(""));
  EXPECT_EQ(Utf8(out.str()), "Installed tests:\n----------------\n\n");
  Vorn::UnitTesting::Terminate();
}

// The module that Loader.Loads loads: it stays loaded until the framework is terminated.
vorn_console::platform::DynamicLibrary& LoadedByBody() {
  static vorn_console::platform::DynamicLibrary library;
  return library;
}

// Loads the second module and installs it: the installation would append the module's suites to
// the root suite that the run is walking.
void LoadAndInstall(Vorn::TestContext&) {
  std::string error;
  if (!LoadedByBody().Load(VORN_RELOAD_SECOND, error)) throw std::runtime_error(error);
  Vorn::TestRegistry::InstallRegisteredTests();
}

Vorn::Test* MakeLoader() {
  return vorn_test::Suite("Loader", {vorn_test::Case("Loads", &LoadAndInstall)});
}

TEST(Reload, ABodyThatLoadsAModuleCannotInstallItDuringItsRun) {
  Vorn::UnitTesting::Initialize();
  Vorn::TestRegistry::RegisterTest(u"Loader", &MakeLoader);
  Vorn::TestRegistry::InstallRegisteredTests();
  tessil::oUTF16StringStream out;
  EXPECT_TRUE(tessil::console::CommandRegistry::Invoke(Utf16("test.run"), Utf16(""), out));
  EXPECT_EQ(MaskTicks(Utf8(out.str())),
            "Running tests:\n"
            "--------------\n"
            "Running: Loader.Loads\n"
            "Test: root.Loader.Loads\n"
            "Elapsed Time: N clock ticks.\n"
            "Unknown Error!\n"
            "\n"
            "Test sequence terminated!\n"
            "\n"
            "Test Summary:\n"
            "    1 test(s) were run.\n"
            "    1 test(s) failed.\n"
            "    Failed tests:\n"
            "        root.Loader.Loads\n");
  // Installed once the run is over, after what was installed before.
  Vorn::TestRegistry::InstallRegisteredTests();
  out.str(u"");
  EXPECT_TRUE(tessil::console::CommandRegistry::Invoke(Utf16("test.list"), Utf16(""), out));
  EXPECT_EQ(Utf8(out.str()),
            "Installed tests:\n"
            "----------------\n"
            "Loader.Loads\n"
            "HandSecond.Case\n"
            "MacroSecond.Case\n"
            "\n");
  Vorn::UnitTesting::Terminate();
  LoadedByBody().Unload();
  Vorn::TestRegistry::UnregisterTest(u"Loader", &MakeLoader);
}

}  // namespace
