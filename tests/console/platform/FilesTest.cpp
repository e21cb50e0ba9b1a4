// Writing a file whole: new, replaced, and refused, with nothing left behind; marker files and
// the environment.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <ConsolePlatform/Files.h>

namespace {

// Exercises the file helpers on real files in the working folder and looks at the outcome through
// plain streams. Failure is reported by a false result and a text of the form path, colon, space,
// system's words; only the path part is compared exactly, since the wording depends on the system.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Needed beside Read, which returns an empty string for a missing file as well as for an empty
// one.
bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// A file name of this test's own in the working folder.
std::string Scratch(const char* name) {
  // The suite's name is not part of it: two tests of the same name in different suites would share
  // a file if they also passed the same last part.
  return std::string("files-test-") +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name;
}

TEST(WriteFileAtomically, WritesAndThenReplacesTheWholeFile) {
  const std::string path = Scratch("report.xml");
  std::remove(path.c_str());
  std::string error;

  // The length is given because the text holds a null byte: 5 letters, the null and "x" make 7,
  // while a plain literal would end after "first".
  ASSERT_TRUE(vorn_console::platform::WriteFileAtomically(path, std::string("first\0x", 7), error))
      << error;
  EXPECT_EQ(Read(path), std::string("first\0x", 7));
  ASSERT_TRUE(vorn_console::platform::WriteFileAtomically(path, "second", error)) << error;
  EXPECT_EQ(Read(path), "second");
  // Empty text must still leave a file, not remove it.
  ASSERT_TRUE(vorn_console::platform::WriteFileAtomically(path, "", error)) << error;
  EXPECT_EQ(Read(path), "");
  EXPECT_TRUE(Exists(path));
  std::remove(path.c_str());
}

TEST(WriteFileAtomically, FailsWithTheSystemsMessageForAMissingFolder) {
  const std::string path = Scratch("no-such-folder") + "/report.xml";
  std::string error;

  EXPECT_FALSE(vorn_console::platform::WriteFileAtomically(path, "text", error));
  // The 2 stands for the colon and the space after the path; the next check asks that some words
  // follow them.
  EXPECT_EQ(error.compare(0, path.size() + 2, path + ": "), 0) << error;
  EXPECT_GT(error.size(), path.size() + 2);
}

TEST(MarkerFiles, TouchCreatesOrKeepsAndRemoveTakesAwayOrFindsNothing) {
  const std::string path = Scratch("marker");
  std::remove(path.c_str());
  std::string error;

  ASSERT_TRUE(vorn_console::platform::TouchFile(path, error)) << error;
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ(Read(path), "");
  // Gives the marker contents, so that a touch which emptied or recreated the file would show.
  ASSERT_TRUE(vorn_console::platform::WriteFileAtomically(path, "kept", error)) << error;
  ASSERT_TRUE(vorn_console::platform::TouchFile(path, error)) << error;
  EXPECT_EQ(Read(path), "kept");

  ASSERT_TRUE(vorn_console::platform::RemoveFile(path, error)) << error;
  EXPECT_FALSE(Exists(path));
  // The file is already gone; removing it again counts as success.
  EXPECT_TRUE(vorn_console::platform::RemoveFile(path, error)) << error;
}

TEST(MarkerFiles, FailWithTheSystemsMessageForAMissingFolder) {
  const std::string path = Scratch("no-such-folder") + "/marker";
  std::string error;
  EXPECT_FALSE(vorn_console::platform::TouchFile(path, error));
  EXPECT_EQ(error.compare(0, path.size() + 2, path + ": "), 0) << error;
  // Nothing to remove below a folder that is not there either.
  EXPECT_TRUE(vorn_console::platform::RemoveFile(path, error)) << error;
}

TEST(EnvironmentVariable, TellsSetFromUnset) {
  std::string value = "untouched";
  EXPECT_FALSE(vorn_console::platform::EnvironmentVariable("VORN_FILES_TEST_SURELY_UNSET", value));
  // A failed lookup must leave the caller's value alone, so a default set beforehand survives.
  EXPECT_EQ(value, "untouched");
  // Every test environment names a path for executables.
  EXPECT_TRUE(vorn_console::platform::EnvironmentVariable("PATH", value));
  EXPECT_FALSE(value.empty());
}

TEST(HostName, IsNotEmpty) { EXPECT_FALSE(vorn_console::platform::HostName().empty()); }

}  // namespace
