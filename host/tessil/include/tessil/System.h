// What a console host needs of the operating system: loadable modules and terminal detection.
#pragma once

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

// Writes all of the bytes to the file descriptor; returns false when the write fails.
TESSIL_API bool WriteAll(int fd, const char* data, std::size_t size);

}  // namespace system
}  // namespace tessil
