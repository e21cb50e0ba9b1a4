// Tests of DynamicLibrary, the loader of test modules.
#include <ConsolePlatform/DynamicLibrary.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#if defined(_WIN32)
#include <HostPlatform/WindowsProxy.h>
#endif

namespace {

using vorn_console::platform::DynamicLibrary;

// The loader's own message for a file that does not exist.
std::string MissingFileMessage(const std::string& path) {
#if defined(_WIN32)
  // The system's own wording, which differs between Windows and Wine.
  char* text = nullptr;
  FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, ERROR_MOD_NOT_FOUND, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = text != nullptr ? text : "";
  LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  return path + ": " + message;
#else
  return path + ": cannot open shared object file: No such file or directory";
#endif
}

TEST(DynamicLibrary, FailsWithTheLoadersMessageForAMissingFile) {
  struct Case {
    std::string path;
    std::string named;  // the path as the loader reports it
  };
  const Case cases[] = {
    {"no-such-directory/NoSuchModule.so", "no-such-directory/NoSuchModule.so"},
#if !defined(_WIN32)
    // A bare name means a file in the current directory, not a search of the library path.
    {"NoSuchModule.so", "./NoSuchModule.so"},
#endif
  };
  for (const Case& c : cases) {
    DynamicLibrary library;
    std::string error = "stale";
    EXPECT_FALSE(library.Load(c.path, error)) << c.path;
    EXPECT_EQ(error, MissingFileMessage(c.named));
    EXPECT_FALSE(library.IsLoaded());
  }
}

TEST(DynamicLibrary, LoadsMovesAndUnloadsAModule) {
  DynamicLibrary library;
  std::string error;
  ASSERT_TRUE(library.Load(VORN_TEST_LOADABLE_MODULE, error)) << error;
  EXPECT_TRUE(library.IsLoaded());

  DynamicLibrary moved(std::move(library));
  EXPECT_TRUE(moved.IsLoaded());
  EXPECT_FALSE(library.IsLoaded());  // NOLINT(bugprone-use-after-move): a moved-from one is empty

  DynamicLibrary assigned;
  assigned = std::move(moved);
  EXPECT_TRUE(assigned.IsLoaded());
  EXPECT_FALSE(moved.IsLoaded());  // NOLINT(bugprone-use-after-move)

  // A failed load leaves nothing loaded, also when a module was loaded before.
  EXPECT_FALSE(assigned.Load("no-such-directory/NoSuchModule.so", error));
  EXPECT_FALSE(assigned.IsLoaded());

  ASSERT_TRUE(assigned.Load(VORN_TEST_LOADABLE_MODULE, error)) << error;
  assigned.Unload();
  EXPECT_FALSE(assigned.IsLoaded());
  assigned.Unload();
  EXPECT_FALSE(assigned.IsLoaded());
}

}  // namespace
