// Loading a module (shared object or DLL) into the process.
#pragma once

#include <string>

namespace vorn_console {
namespace platform {

// A loaded module (shared object or DLL); unloads it when destroyed unless released.
class DynamicLibrary {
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

  // Forgets the module without unloading it: it stays loaded to the end of the process.
  void Release() { handle_ = nullptr; }

  // Tells whether a module is loaded.
  bool IsLoaded() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

}  // namespace platform
}  // namespace vorn_console
