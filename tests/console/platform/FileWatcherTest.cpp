// Tests of FileWatcher and StampOf: what wakes a watch, and what a stamp tells apart.
#include <ConsolePlatform/FileWatcher.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using vorn_console::platform::FileWatcher;
using vorn_console::platform::StampOf;

// Gives each test a folder of its own in the temporary directory, named by the clock's ticks, and
// removes it with its contents afterwards. The tests change files there first and then ask StampOf
// or FileWatcher::Wait on the same thread, so a watcher has to report changes made before Wait was
// called.
class FileWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = fs::u8path(::testing::TempDir()) / ("vorn-watch-" + std::to_string(now));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Path(const char* name) const { return (folder_ / name).u8string(); }

  static void Write(const std::string& path, const std::string& text) {
    // The stream is a temporary and closes at the end of the statement, so the text has reached
    // the file before anyone takes a stamp or waits.
    std::ofstream(fs::u8path(path), std::ios::binary) << text;
  }

 private:
  fs::path folder_;
};

TEST_F(FileWatcherTest, StampsTellWhetherAFileExistsAndItsSize) {
  const std::string file = Path("Module.so");
  EXPECT_FALSE(StampOf(file).exists);
  Write(file, "four");
  const vorn_console::platform::FileStamp first = StampOf(file);
  EXPECT_TRUE(first.exists);
  EXPECT_EQ(first.size, 4u);
  EXPECT_EQ(StampOf(file), first);
  // Five bytes instead of four: the sizes alone tell the stamps apart, even if both writes get the
  // same file time.
  Write(file, "five!");
  EXPECT_NE(StampOf(file), first);
}

TEST_F(FileWatcherTest, WakesForEachWayTheFileChangesAndNotForItsNeighbours) {
  const std::string module = Path("Module.so");
  Write(module, "one");
  FileWatcher watcher({module});
  EXPECT_FALSE(watcher.Wait(150)) << "nothing changed";
  Write(Path("Neighbour.so"), "x");
  EXPECT_FALSE(watcher.Wait(150)) << "another file of the folder changed";

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  // The order counts, as each change starts from what the one before left: the removal needs a
  // file, and the last entry needs it gone.
  const Change changes[] = {
      {"written in place", [&] { Write(module, "two, longer"); }},
      {"replaced by a rename",
       [&] {
         // Written under another name first, so the rename puts a different file under the watched
         // path; following only the old file would miss it.
         Write(Path("New.so"), "three");
         fs::rename(fs::u8path(Path("New.so")), fs::u8path(module));
       }},
      {"removed", [&] { fs::remove(fs::u8path(module)); }},
      {"made again", [&] { Write(module, "four"); }},
  };
  for (const Change& change : changes) {
    change.make();
    EXPECT_TRUE(watcher.Wait(10000)) << change.what;
    // One change may wake the watch more than once; the next change starts from a quiet file.
    while (watcher.Wait(150)) {
    }
  }
}

}  // namespace
