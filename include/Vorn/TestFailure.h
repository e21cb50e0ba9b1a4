// How a test body fails: TestFailure, TestError, ThrowTestFailure and VORN_CHECK.
#pragma once

#include <tessil/UTF16String.h>

#include "Vorn/Export.h"

namespace Vorn {

// A failed check, thrown by ThrowTestFailure. It has no base class, so handlers for standard or
// foundation exceptions inside a test body let it pass to the runner, which logs its message and
// goes on with the next case.
class VORNUNITTESTING_API TestFailure {
 public:
  explicit TestFailure(const UTF16String& message);
  TestFailure(const TestFailure& other);
  TestFailure& operator=(const TestFailure& other);
  ~TestFailure();

  // Returns the complete failure message.
  const UTF16String& Message() const;

 private:
  UTF16String message_;
};

// An error a test body may throw to fail its case and stop the whole run.
class VORNUNITTESTING_API TestError {
 public:
  TestError() = default;

  // Returns the fixed description "class TestError!", the same characters on every call.
  static const char16_t* Description();
};

// Throws a TestFailure with the message "TEXT; file: FILE; line: LINE; function: FUNCTION".
// A null text, file or function is written as an empty text.
[[noreturn]] VORNUNITTESTING_API void ThrowTestFailure(const char* text, const char* file, int line,
                                                       const char* function);

}  // namespace Vorn

// Fails the running test case when condition is false; the condition is evaluated once.
#define VORN_CHECK(condition)                                             \
  do {                                                                    \
    if (!(condition)) {                                                   \
      ::Vorn::ThrowTestFailure(#condition, __FILE__, __LINE__, __func__); \
    }                                                                     \
  } while (false)
