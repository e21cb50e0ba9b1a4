// The code under test: parsing decimal integers with overflow detection.
#pragma once

#include <cstdint>
#include <string_view>

namespace example {

// What ParseInt made of its input.
enum class ParseStatus {
  kOk,        // the whole text was a number that fits
  kEmpty,     // there was nothing to parse
  kInvalid,   // a character that is not a digit (after an optional sign)
  kOverflow,  // the number does not fit into 32 bits
};

struct ParseResult {
  ParseStatus status;
  std::int32_t value;  // the number when status is kOk, otherwise 0
};

// Parses an optional sign followed by decimal digits; nothing else is allowed, not even spaces.
ParseResult ParseInt(std::string_view text);

}  // namespace example
