// A temporary file that holds data the program writes now and reads back later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn_console {
namespace platform {

// A scratch file at a path of the caller's choice, made when Open succeeds and gone when the
// object is destroyed or the process ends (on POSIX its name is removed at once; on Windows the
// system deletes it when it is closed). Append adds at the end; ReadAt reads what was appended,
// with no more than one system call a piece: safe in a crash callback.
class SpoolFile {
 public:
  SpoolFile() = default;
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;
  ~SpoolFile();

  // Makes the file at the UTF-8 path, which must not exist; on failure returns false and sets
  // error to the path and the system's message.
  bool Open(const std::string& path, std::string& error);

  // Tells whether the file is open.
  bool IsOpen() const;

  // Appends the bytes; returns false when the write fails, leaving the file's size unknown.
  bool Append(const void* data, std::size_t size);

  // Returns how many bytes were appended.
  std::uint64_t Size() const { return size_; }

  // Reads size bytes from offset into data; returns false when they cannot all be read.
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size) const noexcept;

 private:
#if defined(_WIN32)
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::uint64_t size_ = 0;
};

}  // namespace platform
}  // namespace vorn_console
