// Writing a file whole: new, replaced, and refused, with nothing left behind.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <tessil/Files.h>

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// A file name of this test's own in the working folder.
std::string Scratch(const char* name) {
  return std::string("files-test-") +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name;
}

TEST(WriteFileAtomically, WritesAndThenReplacesTheWholeFile) {
  const std::string path = Scratch("report.xml");
  std::remove(path.c_str());
  std::string error;

  ASSERT_TRUE(tessil::system::WriteFileAtomically(path, std::string("first\0x", 7), error))
      << error;
  EXPECT_EQ(Read(path), std::string("first\0x", 7));
  ASSERT_TRUE(tessil::system::WriteFileAtomically(path, "second", error)) << error;
  EXPECT_EQ(Read(path), "second");
  ASSERT_TRUE(tessil::system::WriteFileAtomically(path, "", error)) << error;
  EXPECT_EQ(Read(path), "");
  EXPECT_TRUE(Exists(path));
  std::remove(path.c_str());
}

TEST(WriteFileAtomically, FailsWithTheSystemsMessageForAMissingFolder) {
  const std::string path = Scratch("no-such-folder") + "/report.xml";
  std::string error;

  EXPECT_FALSE(tessil::system::WriteFileAtomically(path, "text", error));
  EXPECT_EQ(error.compare(0, path.size() + 2, path + ": "), 0) << error;
  EXPECT_GT(error.size(), path.size() + 2);
}

TEST(HostName, IsNotEmpty) { EXPECT_FALSE(tessil::system::HostName().empty()); }

}  // namespace
