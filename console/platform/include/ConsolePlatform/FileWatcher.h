// Noticing that files changed: their stamps, and a watcher that waits for a change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn_console {
namespace platform {

// What tells one version of a file from the next: whether it exists, its size and its time of
// last modification.
struct FileStamp {
  bool exists = false;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the file system clock's own units

  bool operator==(const FileStamp& other) const {
    return exists == other.exists && size == other.size && modified == other.modified;
  }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// Returns the stamp of the file at the UTF-8 path; a file that cannot be examined does not exist.
FileStamp StampOf(const std::string& path);

// Watches files for being written, replaced, created or removed: through inotify on the folders
// that hold them on Linux, by comparing their stamps every 100 ms elsewhere.
class FileWatcher {
 public:
  // Starts watching the files at the UTF-8 paths.
  explicit FileWatcher(const std::vector<std::string>& paths);
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;
  ~FileWatcher();

  // Waits until one of the files may have changed since the last call (or since the watcher was
  // made), timeoutMs milliseconds pass (a negative value waits without limit), or a living
  // InterruptCatcher catches Ctrl-C; returns true when a change was seen.
  bool Wait(int timeoutMs);

 private:
  struct State;
  State* state_;
};

}  // namespace platform
}  // namespace vorn_console
