// Writing report files whole, marker files, the machine's name and the environment.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tessil/UTF16String.h>
#include "ConsolePlatform/Files.h"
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

namespace {

// Appends no terminator of its own and leaves wide untouched when path is not valid UTF-8, so
// callers must check the result before using it.
bool WidePath(const std::string& path, std::wstring& wide) {
  UTF16String units;
  if (!tessil::utility::UTF8ToUTF16(path, units)) return false;
  wide.assign(units.begin(), units.end());
  return true;
}

}  // namespace

// The data goes to a temporary file beside the target, which then replaces the target in a single
// move. A failure at any step leaves the old target as it was and removes the temporary file.
// Errors name the target, since the caller does not know the temporary name.
bool WriteFileAtomically(const std::string& path, const std::string& data, std::string& error) {
  std::wstring target;
  if (!WidePath(path, target)) {
    error = path + ": the path is not valid UTF-8";
    return false;
  }
  // The same folder keeps the move on one volume, and the process number keeps two processes
  // writing the same report apart: report.xml in process 4242 goes through report.xml.tmp4242.
  const std::wstring temporary = target + L".tmp" + std::to_wstring(GetCurrentProcessId());
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = path + ": " + SystemErrorText(GetLastError());
    return false;
  }
  const char* bytes = data.data();
  std::size_t left = data.size();
  bool written = true;
  while (left > 0 && written) {
    // WriteFile takes a 32-bit count, so large data goes out in chunks of at most 1 GiB: 2.5 GiB
    // takes three writes.
    const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD done = 0;
    written = WriteFile(file, bytes, chunk, &done, nullptr) != 0;
    bytes += done;
    left -= done;
  }
  // The code is taken before CloseHandle and DeleteFileW, which may overwrite the last error.
  DWORD code = written ? 0 : GetLastError();
  if (!CloseHandle(file) && written) {
    written = false;
    code = GetLastError();
  }
  if (written && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    written = false;
    code = GetLastError();
  }
  if (!written) {
    DeleteFileW(temporary.c_str());
    error = path + ": " + SystemErrorText(code);
  }
  return written;
}

// OPEN_ALWAYS creates a missing file and opens an existing one without cutting it, so content
// already there stays.
bool TouchFile(const std::string& path, std::string& error) {
  std::wstring target;
  if (!WidePath(path, target)) {
    error = path + ": the path is not valid UTF-8";
    return false;
  }
  HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = path + ": " + SystemErrorText(GetLastError());
    return false;
  }
  CloseHandle(file);
  return true;
}

bool RemoveFile(const std::string& path, std::string& error) {
  std::wstring target;
  if (!WidePath(path, target)) {
    error = path + ": the path is not valid UTF-8";
    return false;
  }
  if (DeleteFileW(target.c_str())) return true;
  const DWORD code = GetLastError();
  // A file or folder that is already absent counts as removed, so calling this twice succeeds both
  // times.
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
  error = path + ": " + SystemErrorText(code);
  return false;
}

bool EnvironmentVariable(const std::string& name, std::string& value) {
  std::wstring wideName;
  if (!WidePath(name, wideName)) return false;
  std::wstring buffer(256, L'\0');
  DWORD length =
      GetEnvironmentVariableW(wideName.c_str(), &buffer[0], static_cast<DWORD>(buffer.size()));
  // When the buffer is too small, the call returns the size needed with the terminator; when it
  // fits, the length without it. A value of 300 units first returns 301, the buffer grows to 301,
  // and the second call returns 300.
  if (length >= buffer.size()) {
    buffer.resize(length);
    length =
        GetEnvironmentVariableW(wideName.c_str(), &buffer[0], static_cast<DWORD>(buffer.size()));
  }
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
  const std::u16string units(buffer.begin(), buffer.begin() + length);
  // The conversion appends, so whatever the caller had in value must go first.
  value.clear();
  tessil::utility::AppendUTF16AsUTF8(units.data(), units.size(), value);
  return true;
}

std::string HostName() {
  wchar_t name[256];
  // Counted in characters, not bytes. On success the call replaces the capacity with the length of
  // the name without its terminator, which the copy below relies on.
  DWORD size = sizeof name / sizeof name[0];
  if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size) || size == 0) return "localhost";
  std::u16string units(name, name + size);
  std::string text;
  tessil::utility::AppendUTF16AsUTF8(units.data(), units.size(), text);
  return text;
}

#else

// Same scheme as on Windows: write a sibling file, close it, then rename it over the target.
// Readers see either the old file or the complete new one, and a failure removes the temporary
// file.
bool WriteFileAtomically(const std::string& path, const std::string& data, std::string& error) {
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = path + ": " + SystemErrorText(static_cast<unsigned long>(errno));
    return false;
  }
  const char* bytes = data.data();
  std::size_t left = data.size();
  int code = 0;
  while (left > 0) {
    const ssize_t done = write(fd, bytes, left);
    if (done < 0) {
      // A signal arrived before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      code = errno;
      break;
    }
    // write may take only part of the data: if it takes 4 of 10 bytes, the next round starts at
    // the fifth with 6 left.
    bytes += done;
    left -= static_cast<std::size_t>(done);
  }
  // Closing can report a write error that came late, so it has to succeed before the rename. An
  // earlier error is kept, as it is the cause.
  if (close(fd) != 0 && code == 0) code = errno;
  if (code == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) code = errno;
  if (code != 0) {
    unlink(temporary.c_str());
    error = path + ": " + SystemErrorText(static_cast<unsigned long>(code));
    return false;
  }
  return true;
}

bool TouchFile(const std::string& path, std::string& error) {
  // Without O_TRUNC an existing file keeps its content; only a missing one is created, empty.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = path + ": " + SystemErrorText(static_cast<unsigned long>(errno));
    return false;
  }
  close(fd);
  return true;
}

bool RemoveFile(const std::string& path, std::string& error) {
  // ENOENT means the file is already gone, which is what the caller wants.
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  error = path + ": " + SystemErrorText(static_cast<unsigned long>(errno));
  return false;
}

// A variable set to nothing returns true with an empty value; false means it is not set, and value
// is then left alone.
bool EnvironmentVariable(const std::string& name, std::string& value) {
  const char* text = std::getenv(name.c_str());
  if (text == nullptr) return false;
  value = text;
  return true;
}

std::string HostName() {
  char name[256];
  if (gethostname(name, sizeof name) != 0) return "localhost";
  // gethostname need not end a name that it had to cut, so the last byte is forced to be the
  // terminator.
  name[sizeof name - 1] = '\0';
  return name[0] != '\0' ? name : "localhost";
}

#endif

}  // namespace platform
}  // namespace vorn_console
