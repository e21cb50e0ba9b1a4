// Terminal detection, whole writes on file descriptors and stand-ins for closed standard streams.
#include <cerrno>
#include <cstddef>

#include "ConsolePlatform/Terminal.h"

#if defined(_WIN32)
#include <HostPlatform/WindowsProxy.h>
// The lean windows.h leaves shellapi.h out, which needs its types: it comes after the proxy.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <tessil/UTF16String.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace vorn_console {
namespace platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
#if defined(_WIN32)
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) {
      std::u16string units;
      for (const wchar_t* p = wide[i]; *p != 0; ++p) units.push_back(static_cast<char16_t>(*p));
      std::string text;
      tessil::utility::AppendUTF16AsUTF8(units.data(), units.size(), text);
      arguments.push_back(std::move(text));
    }
    LocalFree(wide);
    return arguments;
  }
#endif
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

bool IsTerminal(int fd) {
#if defined(_WIN32)
  return _isatty(fd) != 0;
#else
  return isatty(fd) != 0;
#endif
}

void SetBinaryMode(int fd) {
#if defined(_WIN32)
  _setmode(fd, _O_BINARY);
#else
  (void)fd;
#endif
}

namespace {

#if !defined(_WIN32)
// Waits until fd takes more bytes; false when it cannot be waited for.
bool WaitUntilWritable(int fd) {
  pollfd wanted{};
  wanted.fd = fd;
  wanted.events = POLLOUT;
  for (;;) {
    // An error or hang-up also ends the wait: the next write reports it.
    if (poll(&wanted, 1, -1) > 0) return true;
    if (errno != EINTR) return false;
  }
}
#endif

// One write of at most size bytes (size > 0): how many it took, or -1 with errno set.
std::ptrdiff_t WriteOnce(int fd, const char* data, std::size_t size) {
#if defined(_WIN32)
  const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
  return _write(fd, data, chunk);
#else
  return write(fd, data, size);
#endif
}

// Tells whether a write that failed is to be made again: one that was interrupted, or one that
// would block, once the descriptor takes more.
bool MayWriteAgain(int fd) {
  if (errno == EINTR) return true;
#if defined(_WIN32)
  (void)fd;
  return false;
#else
  return (errno == EAGAIN || errno == EWOULDBLOCK) && WaitUntilWritable(fd);
#endif
}

// Goes on from a first write that took written bytes of size, or failed (-1): until every byte
// is out or a write fails for good. Kept out of WriteAll, whose usual path then needs no more than
// a few registers.
[[gnu::noinline]] bool WriteRest(int fd, const char* data, std::size_t size,
                                 std::ptrdiff_t written) {
  for (;;) {
    if (written >= 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
      if (size == 0) return true;
    } else if (!MayWriteAgain(fd)) {
      return false;
    }
    written = WriteOnce(fd, data, size);
  }
}

}  // namespace

bool WriteAll(int fd, const char* data, std::size_t size) {
  if (size == 0) return true;
  // One write takes it all, the usual case, with no more work than that.
  const std::ptrdiff_t written = WriteOnce(fd, data, size);
  if (written >= 0 && static_cast<std::size_t>(written) == size) return true;
  return WriteRest(fd, data, size, written);
}

ClosedStreams ReserveStandardStreams() {
  ClosedStreams closed;
  bool* const found[3] = {&closed.input, &closed.output, &closed.error};
  for (int fd = 0; fd < 3; ++fd) {
#if defined(_WIN32)
    static const DWORD kStandardHandles[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE,
                                              STD_ERROR_HANDLE};
    const HANDLE handle = GetStdHandle(kStandardHandles[fd]);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    // The C runtime holds on to the number of a stream the program was started without: the null
    // device, given another number then, is closed again. A number that was closed it takes.
    const int stand = _open("NUL", fd == 2 ? _O_WRONLY : _O_RDONLY);
    if (stand >= 0 && stand != fd) _close(stand);
#else
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open by now, so the new one takes this number.
    const int stand = open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
    if (stand >= 0 && stand != fd) {
      dup2(stand, fd);
      close(stand);
    }
#endif
    *found[fd] = true;
  }
  return closed;
}

}  // namespace platform
}  // namespace vorn_console
