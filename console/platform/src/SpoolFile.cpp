// Scratch files: made, appended to and read back, and removed by the system at the end.
#include "ConsolePlatform/SpoolFile.h"

#include <cerrno>

#include <tessil/UTF16String.h>

#include "SystemError.h"

#if defined(_WIN32)
#include <HostPlatform/WindowsProxy.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vorn_console {
namespace platform {

#if defined(_WIN32)

// Closing the handle also deletes the file, because Open asks for FILE_FLAG_DELETE_ON_CLOSE.
SpoolFile::~SpoolFile() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

bool SpoolFile::Open(const std::string& path, std::string& error) {
  UTF16String units;
  if (!tessil::utility::UTF8ToUTF16(path, units)) {
    error = path + ": the path is not valid UTF-8";
    return false;
  }
  const std::wstring wide(units.begin(), units.end());
  // CREATE_NEW fails when the path exists, so a file that was already there is never taken over
  // and then deleted. Share mode 0 keeps others from opening it meanwhile.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null. Leaving handle_ untouched here
  // keeps null as the mark for "not open".
  if (file == INVALID_HANDLE_VALUE) {
    error = path + ": " + SystemErrorText(GetLastError());
    return false;
  }
  handle_ = file;
  size_ = 0;
  return true;
}

bool SpoolFile::IsOpen() const { return handle_ != nullptr; }

// size_ is both the length and the place of the next write. It moves on after each partial write,
// so bytes that went out before a failure stay counted.
bool SpoolFile::Append(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    OVERLAPPED at = {};
    // The 64-bit offset travels in two halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(size_);
    at.OffsetHigh = static_cast<DWORD>(size_ >> 32);
    // WriteFile counts in 32 bits, so large data goes in pieces of at most 1 GiB: 2.5 GiB needs at
    // least three writes.
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD done = 0;
    if (!WriteFile(static_cast<HANDLE>(handle_), bytes, chunk, &done, &at) || done == 0) {
      return false;
    }
    bytes += done;
    size -= done;
    size_ += done;
  }
  return true;
}

bool SpoolFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) const noexcept {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD done = 0;
    // Zero bytes read means the end of the file; without that test the loop would not end.
    if (!ReadFile(static_cast<HANDLE>(handle_), bytes, chunk, &done, &at) || done == 0) {
      return false;
    }
    bytes += done;
    size -= done;
    offset += done;
  }
  return true;
}

#else

SpoolFile::~SpoolFile() {
  if (fd_ >= 0) close(fd_);
}

bool SpoolFile::Open(const std::string& path, std::string& error) {
  // O_EXCL refuses an existing path, so the unlink below removes a name this call made.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = path + ": " + SystemErrorText(static_cast<unsigned long>(errno));
    return false;
  }
  // Nothing needs the name: without it the file goes with the process, however that ends.
  unlink(path.c_str());
  fd_ = fd;
  size_ = 0;
  return true;
}

bool SpoolFile::IsOpen() const { return fd_ >= 0; }

bool SpoolFile::Append(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t done = pwrite(fd_, bytes, size, static_cast<off_t>(size_));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    size -= static_cast<std::size_t>(done);
    size_ += static_cast<std::uint64_t>(done);
  }
  return true;
}

// All or nothing for the caller: reaching the end early returns false, though data may be partly
// filled by then. pread takes its own offset, so reads do not disturb where Append writes.
bool SpoolFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) const noexcept {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t done = pread(fd_, bytes, size, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    size -= static_cast<std::size_t>(done);
    offset += static_cast<std::uint64_t>(done);
  }
  return true;
}

#endif

}  // namespace platform
}  // namespace vorn_console
