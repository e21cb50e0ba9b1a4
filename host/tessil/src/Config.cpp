// The host's error type and ThrowError.
#include "tessil/Config.h"

#include <cstring>
#include <utility>

namespace tessil {
namespace config {

// Carries a failure as an exception whose what() is the message alone, without the key. ThrowError
// builds it from one localisation string that holds both key and default message.
Error::Error(ErrorLevel level, std::string key, std::string message, unsigned long number,
             long detail, bool flag)
    : level_(level),
      key_(std::move(key)),
      message_(std::move(message)),
      number_(number),
      detail_(detail),
      flag_(flag) {}

Error::~Error() = default;

const char* Error::what() const noexcept { return message_.c_str(); }

void ThrowError(ErrorLevel level, const char* localisation, unsigned long number, long detail,
                bool flag, const ReplacementValue&, const ReplacementValue&,
                const ReplacementValue&, const ReplacementValue&) {
  const char* text = localisation != nullptr ? localisation : "";
  // The first '=' divides the text: "$$$/a/b=x=y" gives key "$$$/a/b" and message "x=y". Without
  // one, the whole text serves as both; a null pointer counts as empty text.
  const char* equals = std::strchr(text, '=');
  std::string key = equals != nullptr ? std::string(text, equals) : std::string(text);
  std::string message = equals != nullptr ? std::string(equals + 1) : std::string(text);
  throw Error(level, std::move(key), std::move(message), number, detail, flag);
}

}  // namespace config
}  // namespace tessil
