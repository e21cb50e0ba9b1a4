// Loading and unloading modules through the platform's loader.
#include <utility>

#include <tessil/UTF16String.h>
#include "ConsolePlatform/DynamicLibrary.h"
#include "SystemError.h"

#if defined(_WIN32)
#include <HostPlatform/WindowsProxy.h>
#else
#include <dlfcn.h>
#endif

namespace vorn_console {
namespace platform {

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    Unload();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

DynamicLibrary::~DynamicLibrary() { Unload(); }

#if defined(_WIN32)

bool DynamicLibrary::Load(const std::string& path, std::string& error) {
  Unload();
  UTF16String wide;
  if (!tessil::utility::UTF8ToUTF16(path, wide)) {
    error = "the module path is not valid UTF-8";
    return false;
  }
  std::wstring widePath(wide.begin(), wide.end());
  HMODULE module = LoadLibraryW(widePath.c_str());
  if (module == nullptr) {
    error = path + ": " + SystemErrorText(GetLastError());
    return false;
  }
  handle_ = reinterpret_cast<void*>(module);
  return true;
}

void DynamicLibrary::Unload() {
  if (handle_ != nullptr) {
    FreeLibrary(reinterpret_cast<HMODULE>(handle_));
    handle_ = nullptr;
  }
}

#else

bool DynamicLibrary::Load(const std::string& path, std::string& error) {
  Unload();
  // A path without a slash would make the loader search the library path; a module named on the
  // command line is meant as a file.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* message = dlerror();
    error = message != nullptr ? message : path + ": cannot be loaded";
    return false;
  }
  return true;
}

void DynamicLibrary::Unload() {
  if (handle_ != nullptr) {
    dlclose(handle_);
    handle_ = nullptr;
  }
}

#endif

}  // namespace platform
}  // namespace vorn_console
