// Telling what was thrown: its kind, its type as written in source and its text.
#pragma once

#include <exception>
#include <string>
#include <typeinfo>

#include <VornFoundation/Exception.h>
#include <tessil/TypeName.h>

#include "Vorn/Export.h"
#include "Vorn/TestFailure.h"

namespace Vorn {

// What a case's body threw, as far as the runner can tell.
enum class ErrorKind {
  kNone,               // nothing: the case passed
  kTestFailure,        // a Vorn::TestFailure, from a failed check
  kTestError,          // a Vorn::TestError
  kException,          // a Vorn::Exception, or a type derived from it
  kStandardException,  // a std::exception, or a type derived from it
  kOther,              // anything else
};

// What was thrown, told without throwing. The runner, the run's events, the checks and the
// console all describe exceptions through DescribeCurrentException, so that they agree.
struct ExceptionDescription {
  ErrorKind kind = ErrorKind::kNone;
  // The dynamic type as written in source ("std::runtime_error", "Vorn::TestError"); empty where
  // the runtime cannot tell.
  std::string type;
  // The text, always well-formed UTF-8: the message of a TestFailure, TestError::Description,
  // What() of a Vorn::Exception, what() of a standard exception; empty for anything else. A text
  // that cannot be had is described instead: 'What() threw std::runtime_error: "inner"',
  // 'what() returned null', 'What() returned invalid UTF-8: "caf\xc3("'.
  std::string what;
};

// What a replayed body throws (BodyRunner) in place of what the body threw where it ran: every
// description of it is the description it carries.
struct ReplayedThrow {
  ExceptionDescription description;
};

namespace detail {

// An exception as a handler caught it.
struct CaughtException {
  ErrorKind kind;
  const std::type_info* type;  // the thrown type; null when the runtime cannot tell
  const void* object;          // the TestFailure, Exception or std::exception; null otherwise
  int depth;                   // the texts being described around this one: 1 inside a What()
};

// Fills description from what a handler caught: calls What() or what(), and describes what
// that throws in turn. Throws only std::bad_alloc, when the description cannot be allocated.
VORNUNITTESTING_API void DescribeCaught(const CaughtException& caught,
                                        ExceptionDescription& description);

}  // namespace detail

// Describes the exception being handled; call it only inside a handler. Whatever the exception
// does when asked for its text, this throws nothing but std::bad_alloc, raised when the
// description itself cannot be allocated, as any allocation of the caller's would. Inline,
// so that it runs in the module that handles the exception: a Windows DLL may keep the
// exceptions it handles in a runtime of its own.
inline ExceptionDescription DescribeCurrentException(int depth = 0) {
  detail::CaughtException caught{ErrorKind::kOther, tessil::utility::CurrentExceptionType(),
                                 nullptr, depth};
  try {
    throw;
  } catch (const ReplayedThrow& replayed) {
    return replayed.description;
  } catch (const TestFailure& failure) {
    caught.kind = ErrorKind::kTestFailure;
    caught.object = &failure;
  } catch (const TestError&) {
    caught.kind = ErrorKind::kTestError;
  } catch (const Exception& exception) {
    caught = detail::CaughtException{ErrorKind::kException, &typeid(exception), &exception, depth};
  } catch (const std::exception& exception) {
    caught = detail::CaughtException{ErrorKind::kStandardException, &typeid(exception), &exception,
                                     depth};
  } catch (...) {
  }
  // The caller's handler still holds the exception, so the object lives on here.
  ExceptionDescription description;
  detail::DescribeCaught(caught, description);
  return description;
}

}  // namespace Vorn
