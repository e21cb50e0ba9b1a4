// Terminal detection and whole writes on file descriptors.
#include <cerrno>

#include "tessil/System.h"

#if defined(_WIN32)
#include <HostPlatform/WindowsProxy.h>
// The lean windows.h leaves shellapi.h out, which needs its types: it comes after the proxy.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include "tessil/UTF16String.h"
#else
#include <unistd.h>
#endif

namespace tessil {
namespace system {

// Wraps what differs between Windows and POSIX in arguments and descriptors. On Windows the
// arguments come from the wide command line, converted to UTF-8, and argv serves only when
// splitting that line fails; elsewhere argv is copied as it is.
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
#if defined(_WIN32)
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) {
      std::u16string units;
      for (const wchar_t* p = wide[i]; *p != 0; ++p) units.push_back(static_cast<char16_t>(*p));
      std::string text;
      utility::AppendUTF16AsUTF8(units.data(), units.size(), text);
      arguments.push_back(std::move(text));
    }
    // CommandLineToArgvW returns a single block, so one LocalFree releases the array and its
    // strings.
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

// Text mode on Windows would turn each "\n" written into "\r\n".
void SetBinaryMode(int fd) {
#if defined(_WIN32)
  _setmode(fd, _O_BINARY);
#else
  (void)fd;
#endif
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
#if defined(_WIN32)
    // _write returns an int, so a chunk must stay within its range: 0x50000000 bytes go as
    // 0x40000000 and then 0x10000000.
    const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
    const int written = _write(fd, data, chunk);
#else
    const ssize_t written = write(fd, data, size);
#endif
    if (written < 0) {
      // An interrupted call wrote nothing, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace system
}  // namespace tessil
