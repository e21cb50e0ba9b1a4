// The operating system's own text for an error code.
#include "SystemError.h"

#include <cstring>

#include <tessil/UTF16String.h>

#if defined(_WIN32)
#include <HostPlatform/WindowsProxy.h>
#endif

namespace vorn_console {
namespace platform {

#if defined(_WIN32)

std::string SystemErrorText(unsigned long code) {
  wchar_t* message = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the pointer,
  // hence the cast and the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 alone,
  // as no arguments are given for them.
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text;
  if (message != nullptr) {
    std::u16string units;
    for (const wchar_t* p = message; *p != 0; ++p) units.push_back(static_cast<char16_t>(*p));
    LocalFree(message);
    tessil::utility::AppendUTF16AsUTF8(units.data(), units.size(), text);
    // System messages usually end in a line break, which would split the caller's message.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
      text.pop_back();
    }
  }
  // Tested after trimming, so a message of nothing but blanks also becomes "error N".
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

#else

std::string SystemErrorText(unsigned long code) {
  const char* text = std::strerror(static_cast<int>(code));
  return text != nullptr && *text != '\0' ? text : "error " + std::to_string(code);
}

#endif

}  // namespace platform
}  // namespace vorn_console
