// Writing a file whole: new, replaced, and refused, with nothing left behind; marker files and
// the environment.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <tessil/Files.h>

namespace {

// Runs the file helpers against real files in the working folder and reads the results back
// through plain streams, so the code under test does not check itself. Scratch puts the running
// test's name into each file name, which keeps tests from meeting each other's files. The helpers
// answer with a bool and put the reason for a failure in error.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Tells whether the file can be opened for reading, so one that is there but unreadable counts as
// missing.
bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// A file name of this test's own in the working folder.
std::string Scratch(const char* name) {
  // Call this only from within a running test; outside one, current_test_info() is null.
  return std::string("files-test-") +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name;
}

TEST(WriteFileAtomically, WritesAndThenReplacesTheWholeFile) {
  const std::string path = Scratch("report.xml");
  // Clears what an interrupted run may have left. The result is ignored, as there is usually
  // nothing to remove.
  std::remove(path.c_str());
  std::string error;

  // The length is given because the text holds a zero byte: five letters, the zero and x make 7,
  // while a plain literal would end after "first".
  ASSERT_TRUE(tessil::system::WriteFileAtomically(path, std::string("first\0x", 7), error))
      << error;
  EXPECT_EQ(Read(path), std::string("first\0x", 7));
  ASSERT_TRUE(tessil::system::WriteFileAtomically(path, "second", error)) << error;
  EXPECT_EQ(Read(path), "second");
  // Empty text must leave an empty file, neither the old content nor no file at all.
  ASSERT_TRUE(tessil::system::WriteFileAtomically(path, "", error)) << error;
  EXPECT_EQ(Read(path), "");
  EXPECT_TRUE(Exists(path));
  std::remove(path.c_str());
}

TEST(WriteFileAtomically, FailsWithTheSystemsMessageForAMissingFolder) {
  const std::string path = Scratch("no-such-folder") + "/report.xml";
  std::string error;

  EXPECT_FALSE(tessil::system::WriteFileAtomically(path, "text", error));
  // The message opens with the path, a colon and a space. The next check wants more after that,
  // which is the system's reason.
  EXPECT_EQ(error.compare(0, path.size() + 2, path + ": "), 0) << error;
  EXPECT_GT(error.size(), path.size() + 2);
}

TEST(MarkerFiles, TouchCreatesOrKeepsAndRemoveTakesAwayOrFindsNothing) {
  const std::string path = Scratch("marker");
  std::remove(path.c_str());
  std::string error;

  ASSERT_TRUE(tessil::system::TouchFile(path, error)) << error;
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ(Read(path), "");
  // Puts content in the marker so that a touch that emptied the file would show.
  ASSERT_TRUE(tessil::system::WriteFileAtomically(path, "kept", error)) << error;
  ASSERT_TRUE(tessil::system::TouchFile(path, error)) << error;
  EXPECT_EQ(Read(path), "kept");

  ASSERT_TRUE(tessil::system::RemoveFile(path, error)) << error;
  EXPECT_FALSE(Exists(path));
  // The file is already gone, and removing it again still counts as success.
  EXPECT_TRUE(tessil::system::RemoveFile(path, error)) << error;
}

TEST(MarkerFiles, FailWithTheSystemsMessageForAMissingFolder) {
  const std::string path = Scratch("no-such-folder") + "/marker";
  std::string error;
  EXPECT_FALSE(tessil::system::TouchFile(path, error));
  EXPECT_EQ(error.compare(0, path.size() + 2, path + ": "), 0) << error;
  // Nothing to remove below a folder that is not there either.
  EXPECT_TRUE(tessil::system::RemoveFile(path, error)) << error;
}

TEST(EnvironmentVariable, TellsSetFromUnset) {
  std::string value = "untouched";
  EXPECT_FALSE(tessil::system::EnvironmentVariable("VORN_FILES_TEST_SURELY_UNSET", value));
  // A failed lookup leaves the caller's string as it was, so a default put there beforehand
  // survives.
  EXPECT_EQ(value, "untouched");
  // Every test environment names a path for executables.
  EXPECT_TRUE(tessil::system::EnvironmentVariable("PATH", value));
  EXPECT_FALSE(value.empty());
}

TEST(HostName, IsNotEmpty) { EXPECT_FALSE(tessil::system::HostName().empty()); }

}  // namespace
