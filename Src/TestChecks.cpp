// Failed checks and expectations: their messages, and where each one goes.
#include "Vorn/TestChecks.h"

#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>

#include <VornFoundation/Exception.h>

#include "CaseExecution.h"
#include "UTF8.h"
#include "Vorn/TestFailure.h"

#if defined(__GNUC__)
#include <cxxabi.h>

#include <cstdlib>
#endif

namespace Vorn {
namespace detail {
namespace {

bool IsPlainAscii(std::string_view text) {
  for (const char c : text) {
    if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Returns the function text of the message: the running case inside a case's body.
std::string FunctionText(const CheckInfo& check) {
  if (check.inCaseBody) {
    if (const CaseExecution* running = CaseExecution::Current()) return running->QualifiedName();
  }
  return check.function != nullptr ? check.function : "";
}

// Returns the message ThrowTestFailure makes, with text and function read as UTF-8. The message
// begins with the text and ends with the function, so a text or function that is not ASCII is
// left out of ThrowTestFailure's message and put in front of it or after it converted.
UTF16String FailureMessage(std::string_view text, const std::string& function,
                           const CheckInfo& check) {
  const bool asciiText = IsPlainAscii(text);
  const bool asciiFunction = IsPlainAscii(function);
  UTF16String message;
  try {
    ThrowTestFailure(asciiText ? std::string(text).c_str() : "", check.file, check.line,
                     asciiFunction ? function.c_str() : "");
  } catch (const TestFailure& failure) {
    if (!asciiText) message = UTF8ToUTF16Lenient(text);
    message.append(failure.Message());
    if (!asciiFunction) message.append(UTF8ToUTF16Lenient(function));
  }
  return message;
}

// Fails the check with text, which holds the check's own text and what follows it.
void Report(const CheckInfo& check, std::string_view text) {
  const std::string function = FunctionText(check);
  CaseExecution* running = CaseExecution::Current();
  const bool record = check.kind == FailureKind::kExpectation && running != nullptr;
  if (!record && IsPlainAscii(text) && IsPlainAscii(function)) {
    ThrowTestFailure(std::string(text).c_str(), check.file, check.line, function.c_str());
  }
  UTF16String message = FailureMessage(text, function, check);
  if (!record) throw TestFailure(message);
  running->Record(std::move(message));
}

// Returns a type's name as the source spells it, where the compiler's runtime can tell.
std::string TypeName(const std::type_info* type) {
  if (type == nullptr) return "an exception of unknown type";
  std::string name = type->name();
#if defined(__GNUC__)
  int status = 0;
  if (char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)) {
    name = readable;
    std::free(readable);
  }
#endif
  return name;
}

std::string Quoted(std::string_view text) { return ValueText(text); }

// Describes the exception being handled: its type, and its message where it carries one.
std::string DescribeCurrentException() {
  try {
    throw;
  } catch (const TestFailure& failure) {
    return "Vorn::TestFailure: " + Quoted(tessil::utility::UTF16ToUTF8(failure.Message()));
  } catch (const TestError&) {
    return "Vorn::TestError";
  } catch (const Exception& exception) {
    const char* what = exception.What();
    return TypeName(&typeid(exception)) + ": " + Quoted(what != nullptr ? what : "");
  } catch (const std::exception& exception) {
    return TypeName(&typeid(exception)) + ": " + Quoted(exception.what());
  } catch (...) {
#if defined(__GNUC__)
    return TypeName(abi::__cxa_current_exception_type());
#else
    return TypeName(nullptr);
#endif
  }
}

}  // namespace

void ReportFailure(const CheckInfo& check) { Report(check, check.text); }

void ReportComparison(const CheckInfo& check, PrintFunction printA, const void* a,
                      PrintFunction printB, const void* b) {
  std::string text = check.text;
  text += " (";
  text += PrintedText(printA, a);
  text += " vs ";
  text += PrintedText(printB, b);
  text += ')';
  Report(check, text);
}

void ReportNear(const CheckInfo& check, PrintFunction print, const void* a, const void* b,
                const void* difference, const void* tolerance) {
  std::string text = check.text;
  text += " (";
  text += PrintedText(print, a);
  text += " vs ";
  text += PrintedText(print, b);
  text += ", difference ";
  text += PrintedText(print, difference);
  text += ", tolerance ";
  text += PrintedText(print, tolerance);
  text += ')';
  Report(check, text);
}

void ReportNotThrown(const CheckInfo& check) {
  Report(check, std::string(check.text) + " (nothing was thrown)");
}

void ReportThrown(const CheckInfo& check) {
  Report(check, std::string(check.text) + " (it threw " + DescribeCurrentException() + ")");
}

}  // namespace detail
}  // namespace Vorn
