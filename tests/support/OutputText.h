// Helpers for comparing the framework's whole output texts in tests.
#pragma once

#include <regex>
#include <string>

#include <tessil/UTF16String.h>

namespace vorn_test {

// Returns the UTF-16 text as UTF-8, for readable comparisons and failure messages.
inline std::string Utf8(const UTF16String& text) { return tessil::utility::UTF16ToUTF8(text); }

// Returns the UTF-8 text as UTF-16.
inline UTF16String Utf16(const std::string& text) {
  UTF16String result;
  tessil::utility::UTF8ToUTF16(text, result);
  return result;
}

// Replaces every tick count of an "Elapsed Time: N clock ticks." line with the letter N, the one
// part of the output that varies from run to run.
inline std::string MaskTicks(const std::string& text) {
  static const std::regex ticks("Elapsed Time: [0-9]+ clock ticks\\.");
  return std::regex_replace(text, ticks, "Elapsed Time: N clock ticks.");
}

}  // namespace vorn_test
