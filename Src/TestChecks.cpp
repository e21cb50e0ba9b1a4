// Failed checks and expectations: their messages, and where each one goes.
#include "Vorn/TestChecks.h"

#include <string>
#include <string_view>

#include "CaseExecution.h"
#include "Vorn/TestFailure.h"

namespace Vorn {
namespace detail {
namespace {

bool IsPlainAscii(std::string_view text) {
  for (const char c : text) {
    if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The texts of the failure being reported. A failed check throws through the functions below,
// and every frame that holds a string to destroy is one more stop for the unwinding; so the texts
// live here, one set per thread, rather than in locals.
struct Scratch {
  std::string text;      // the check's text and what follows it
  std::string function;  // the function the message names
  UTF16String message;
};

Scratch& ScratchTexts() {
  thread_local Scratch scratch;
  return scratch;
}

// Sets function to the function text of the message: the running case inside a case's body.
void SetFunctionText(const CheckInfo& check, std::string& function) {
  const CaseExecution* running = check.inCaseBody ? CaseExecution::Current() : nullptr;
  if (running != nullptr) {
    function = running->QualifiedName();
  } else {
    function.assign(check.function != nullptr ? check.function : "");
  }
}

// Sets message to what ThrowTestFailure makes, with text and function read as UTF-8. The
// message begins with the text and ends with the function, so a text or function that is not
// ASCII is left out of ThrowTestFailure's message and put in front of it or after it converted.
void SetFailureMessage(const std::string& text, const std::string& function, const CheckInfo& check,
                       UTF16String& message) {
  const bool asciiText = IsPlainAscii(text);
  const bool asciiFunction = IsPlainAscii(function);
  try {
    ThrowTestFailure(asciiText ? text.c_str() : "", check.file, check.line,
                     asciiFunction ? function.c_str() : "");
  } catch (const TestFailure& failure) {
    message = asciiText ? UTF16String() : tessil::utility::UTF8ToUTF16Lenient(text);
    message.append(failure.Message());
    if (!asciiFunction) message.append(tessil::utility::UTF8ToUTF16Lenient(function));
  }
}

// Fails the check with the text in ScratchTexts().text.
void Report(const CheckInfo& check) {
  Scratch& scratch = ScratchTexts();
  SetFunctionText(check, scratch.function);
  CaseExecution* running = CaseExecution::Current();
  const bool record = check.kind == FailureKind::kExpectation && running != nullptr;
  if (!record && IsPlainAscii(scratch.text) && IsPlainAscii(scratch.function)) {
    ThrowTestFailure(scratch.text.c_str(), check.file, check.line, scratch.function.c_str());
  }
  SetFailureMessage(scratch.text, scratch.function, check, scratch.message);
  if (!record) throw TestFailure(scratch.message);
  running->Record(scratch.message);
}

std::string Quoted(std::string_view text) { return ValueText(text); }

// Sets the failure's text to the check's text and both values, "a == b (4 vs 5", and returns it
// for the rest.
std::string& SetComparedText(const CheckInfo& check, PrintFunction printA, const void* a,
                             PrintFunction printB, const void* b) {
  std::string& text = ScratchTexts().text;
  text.assign(check.text);
  text += " (";
  text += PrintedText(printA, a);
  text += " vs ";
  text += PrintedText(printB, b);
  return text;
}

}  // namespace

UTF16String FailureMessage(const std::string& text, const char* file, int line,
                           const std::string& function) {
  const CheckInfo site{file, nullptr, "", line, FailureKind::kCheck, false};
  UTF16String message;
  SetFailureMessage(text, function, site, message);
  return message;
}

void ReportFailure(const CheckInfo& check) {
  ScratchTexts().text.assign(check.text);
  Report(check);
}

void ReportComparison(const CheckInfo& check, PrintFunction printA, const void* a,
                      PrintFunction printB, const void* b) {
  SetComparedText(check, printA, a, printB, b) += ')';
  Report(check);
}

void ReportNear(const CheckInfo& check, PrintFunction print, const void* a, const void* b,
                const void* difference, const void* tolerance) {
  std::string& text = SetComparedText(check, print, a, print, b);
  text += ", difference ";
  text += PrintedText(print, difference);
  text += ", tolerance ";
  text += PrintedText(print, tolerance);
  text += ')';
  Report(check);
}

void ReportNotThrown(const CheckInfo& check) {
  std::string& text = ScratchTexts().text;
  text.assign(check.text);
  text += " (nothing was thrown)";
  Report(check);
}

void ReportThrown(const CheckInfo& check, const ExceptionDescription& thrown) {
  std::string& text = ScratchTexts().text;
  text.assign(check.text);
  text += " (it threw ";
  text += thrown.type.empty() ? "an exception of unknown type" : thrown.type;
  // TestError's text is its type's name once more.
  if (!thrown.what.empty() && thrown.kind != ErrorKind::kTestError) {
    text += ": ";
    text += Quoted(thrown.what);
  }
  text += ')';
  Report(check);
}

}  // namespace detail
}  // namespace Vorn
