// What a console host needs of the operating system: loadable modules, terminal detection and the
// standard streams.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tessil/Export.h"

namespace tessil {
namespace system {

// A loaded module (shared object or DLL); unloads it when destroyed unless released.
class TESSIL_API DynamicLibrary {
 public:
  DynamicLibrary() = default;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  ~DynamicLibrary();

  // Loads the module at the UTF-8 path; on failure returns false and sets error to the loader's
  // own message.
  bool Load(const std::string& path, std::string& error);

  // Unloads the module if one is loaded.
  void Unload();

  // Tells whether a module is loaded.
  bool IsLoaded() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

// Returns the program's command-line arguments as UTF-8, the program name first. On Windows they
// are read in UTF-16 from the system, since argv holds them in the ANSI code page.
TESSIL_API std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Tells whether the file descriptor is an interactive terminal.
TESSIL_API bool IsTerminal(int fd);

// Switches the file descriptor to binary mode where the platform translates line ends, so that
// the bytes written are the bytes that arrive.
TESSIL_API void SetBinaryMode(int fd);

// Writes all of the bytes to the file descriptor; returns false when the write fails. A write
// that is interrupted is made again, and one that would block (a non-blocking descriptor that is
// full) waits until the descriptor takes more.
TESSIL_API bool WriteAll(int fd, const char* data, std::size_t size);

// Which of the three standard streams were found closed.
struct ClosedStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Gives each closed standard stream (descriptors 0, 1 and 2) the null device in its place, so that
// no file the program opens later takes its number and receives what was meant for the stream.
// Standard output gets it opened for reading only: writing there still fails, as it did on the
// closed descriptor. Returns which streams were closed; call it before anything opens a file.
TESSIL_API ClosedStreams ReserveStandardStreams();

}  // namespace system
}  // namespace tessil
