// Failed checks: the TestFailure value and ThrowTestFailure.
#include "Vorn/TestFailure.h"

#include <ios>

#include <tessil/UTF16Stream.h>

namespace Vorn {
namespace {
// The labels between the parts of a failure's message.
constexpr char kFileLabel[] = "; file: ";
constexpr char kLineLabel[] = "; line: ";
constexpr char kFunctionLabel[] = "; function: ";

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }
}  // namespace

TestFailure::TestFailure(const UTF16String& message) : message_(message) {}
TestFailure::TestFailure(const TestFailure& other) = default;
TestFailure& TestFailure::operator=(const TestFailure& other) = default;
TestFailure::~TestFailure() = default;

const UTF16String& TestFailure::Message() const { return message_; }

void ThrowTestFailure(const char* text, const char* file, int line, const char* function) {
  tessil::oUTF16StringStream message;
  // A stream swallows what its insertions raise; lack of memory must leave here instead of a
  // message cut short.
  message.exceptions(std::ios::badbit);
  message << OrEmpty(text) << kFileLabel << OrEmpty(file) << kLineLabel;
  message << line;
  message << kFunctionLabel << OrEmpty(function);
  message.flush();
  throw TestFailure(message.str());
}

}  // namespace Vorn
