// The host's error reporting: error levels, replacement values and the error it raises.
#pragma once

#include <exception>
#include <string>

#include "tessil/Export.h"

namespace tessil {
namespace config {

// How serious a reported error is; 0 is the lowest level.
enum ErrorLevel : int {
  kErrorLevelError = 0,
  kErrorLevelWarning = 1,
  kErrorLevelInformation = 2,
};

// A value that may replace a placeholder in an error's message; a default one replaces nothing.
class TESSIL_API ReplacementValue {
 public:
  ReplacementValue() = default;
  explicit ReplacementValue(std::string text) : text_(std::move(text)), set_(true) {}

  // Returns true when the value holds a text.
  bool IsSet() const { return set_; }
  // Returns the text the value holds.
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  bool set_ = false;
};

// The error that ThrowError raises. It keeps what the reporter passed: the level, the localisation
// key (the text before "="), the default message (the text after "=", also what() answers), the two
// numbers and the flag.
class TESSIL_API Error : public std::exception {
 public:
  Error(ErrorLevel level, std::string key, std::string message, unsigned long number, long detail,
        bool flag);
  Error(const Error&) = default;
  Error& operator=(const Error&) = default;
  ~Error() override;

  // Returns the default message of the localisation text.
  const char* what() const noexcept override;

  ErrorLevel Level() const { return level_; }
  const std::string& Key() const { return key_; }
  const std::string& Message() const { return message_; }
  unsigned long Number() const { return number_; }
  long Detail() const { return detail_; }
  bool Flag() const { return flag_; }

 private:
  ErrorLevel level_;
  std::string key_;
  std::string message_;
  unsigned long number_;
  long detail_;
  bool flag_;
};

// Raises Error for the localisation text "key=default message"; never returns.
[[noreturn]] TESSIL_API void ThrowError(ErrorLevel level, const char* localisation,
                                        unsigned long number, long detail, bool flag,
                                        const ReplacementValue& value1,
                                        const ReplacementValue& value2,
                                        const ReplacementValue& value3,
                                        const ReplacementValue& value4);

}  // namespace config
}  // namespace tessil
