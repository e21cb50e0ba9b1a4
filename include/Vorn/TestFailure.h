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

namespace detail {

// The name vorn_detail_site tells a check whether it is written inside a VORN_TEST body, and
// which: the macros declare a class of that name in the scope of each body, whose kCase is the
// address of the case's entry (a lambda written in the body sees it too, whatever it captures),
// and everywhere else the global alias OutsideCaseBody is found.
struct OutsideCaseBody {
  static constexpr bool kInCaseBody = false;
  static constexpr const void* kCase = nullptr;
};

// Fails VORN_CHECK's condition text: the message names function, or, written in a VORN_TEST
// body (inCaseBody), the running case as the other checks do; origin is the entry of the case
// whose body holds the check, or null.
[[noreturn]] VORNUNITTESTING_API void FailCheck(const char* text, const char* file, int line,
                                                const char* function, bool inCaseBody,
                                                const void* origin);

}  // namespace detail
}  // namespace Vorn

// Outside a VORN_TEST body, checks find this alias; see Vorn::detail::OutsideCaseBody.
using vorn_detail_site = ::Vorn::detail::OutsideCaseBody;

// Fails the running test case when condition is false; the condition is evaluated once. The
// message names the enclosing function, or, in a VORN_TEST body, the running case.
#define VORN_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      ::Vorn::detail::FailCheck(#condition, __FILE__, __LINE__, __func__,                \
                                vorn_detail_site::kInCaseBody, vorn_detail_site::kCase); \
    }                                                                                    \
  } while (false)
