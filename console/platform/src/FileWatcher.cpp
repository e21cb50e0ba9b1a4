// Watching files for changes: inotify on the folders that hold them on Linux, stamps elsewhere.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "ConsolePlatform/FileWatcher.h"
#include "ConsolePlatform/Interrupt.h"

#if defined(__linux__)
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace vorn_console {
namespace platform {
namespace {

// How often a file without an inotify watch is looked at.
constexpr int kPollingMs = 100;
// How often a file under a watched folder is looked at all the same: a path through a symbolic
// link changes when its target does, which no event on the folder tells.
constexpr int kSafetyMs = 500;

std::filesystem::path PathOf(const std::string& path) { return std::filesystem::u8path(path); }

}  // namespace

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  std::error_code error;
  const std::filesystem::path file = PathOf(path);
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) return stamp;
  const std::filesystem::file_time_type modified = std::filesystem::last_write_time(file, error);
  if (error) return stamp;
  stamp.exists = true;
  stamp.size = static_cast<std::uint64_t>(size);
  stamp.modified = static_cast<std::int64_t>(modified.time_since_epoch().count());
  return stamp;
}

struct FileWatcher::State {
  struct File {
    std::string path;
    FileStamp stamp;
    std::string name;  // the file's name in its folder
    int watch = -1;    // the inotify watch of its folder, or -1 when it is only looked at
  };
  std::vector<File> files;
  int inotify = -1;
};

FileWatcher::FileWatcher(const std::vector<std::string>& paths) : state_(new State) {
#if defined(__linux__)
  state_->inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
#endif
  for (const std::string& path : paths) {
    State::File file;
    file.path = path;
    file.stamp = StampOf(path);
    const std::filesystem::path fsPath = PathOf(path);
    file.name = fsPath.filename().u8string();
#if defined(__linux__)
    if (state_->inotify >= 0) {
      std::string folder = fsPath.parent_path().u8string();
      if (folder.empty()) folder = ".";
      // A folder already watched gives the same watch back.
      file.watch =
          inotify_add_watch(state_->inotify, folder.c_str(),
                            IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF);
    }
#endif
    state_->files.push_back(std::move(file));
  }
}

FileWatcher::~FileWatcher() {
#if defined(__linux__)
  if (state_->inotify >= 0) close(state_->inotify);
#endif
  delete state_;
}

bool FileWatcher::Wait(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  bool watchedOnly = state_->inotify >= 0;
  for (const State::File& file : state_->files) watchedOnly = watchedOnly && file.watch >= 0;
  const int step = watchedOnly ? kSafetyMs : kPollingMs;
  while (true) {
    int wait = step;
    if (timeoutMs >= 0) {
      const auto spent =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      wait = static_cast<int>(std::max<long long>(0, std::min<long long>(step, timeoutMs - spent)));
    }
    bool changed = false;
#if defined(__linux__)
    if (state_->inotify >= 0) {
      struct pollfd fds[2] = {};
      fds[0].fd = state_->inotify;
      fds[0].events = POLLIN;
      fds[1].fd = detail::InterruptDescriptor();
      fds[1].events = POLLIN;
      poll(fds, 2, wait);
      alignas(struct inotify_event) char buffer[4096];
      ssize_t size;
      while ((size = read(state_->inotify, buffer, sizeof buffer)) > 0) {
        for (char* p = buffer; p < buffer + size;) {
          const auto* event = reinterpret_cast<const struct inotify_event*>(p);
          p += sizeof(struct inotify_event) + event->len;
          if ((event->mask & IN_Q_OVERFLOW) != 0) changed = true;
          for (State::File& file : state_->files) {
            if (file.watch != event->wd) continue;
            if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
              // The folder itself went away: from now on the file is only looked at.
              file.watch = -1;
              changed = true;
            } else if (event->len > 0 && file.name == event->name) {
              changed = true;
            }
          }
        }
      }
    } else {
      detail::WaitForInterrupt(wait);
    }
#else
    detail::WaitForInterrupt(wait);
#endif
    if (detail::InterruptCaught()) return false;
    for (State::File& file : state_->files) {
      const FileStamp stamp = StampOf(file.path);
      if (stamp != file.stamp) changed = true;
      file.stamp = stamp;
    }
    if (changed) return true;
    if (timeoutMs >= 0 &&
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count() >=
            timeoutMs) {
      return false;
    }
  }
}

}  // namespace platform
}  // namespace vorn_console
