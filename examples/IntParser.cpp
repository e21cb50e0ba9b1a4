// Parsing decimal integers with overflow detection.
#include "IntParser.h"

#include <limits>

namespace example {

ParseResult ParseInt(std::string_view text) {
  if (text.empty()) return {ParseStatus::kEmpty, 0};
  bool negative = false;
  std::size_t i = 0;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
    if (text.size() == 1) return {ParseStatus::kInvalid, 0};
  }
  // Accumulate as a negative number: its range is one larger than the positive one.
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  std::int32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return {ParseStatus::kInvalid, 0};
    const std::int32_t digit = c - '0';
    if (value < (kMin + digit) / 10) return {ParseStatus::kOverflow, 0};
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == kMin) return {ParseStatus::kOverflow, 0};
    value = -value;
  }
  return {ParseStatus::kOk, value};
}

}  // namespace example
