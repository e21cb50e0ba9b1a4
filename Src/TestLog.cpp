// The text of a test case's log, formed when it is read.
#include "TestLog.h"

#include "Vorn/ExceptionDescription.h"
#include "Vorn/TestFailure.h"

namespace Vorn {
namespace {

constexpr std::u16string_view kHeading = u"Test: ";
constexpr std::u16string_view kElapsed = u"Elapsed Time: ";
constexpr std::u16string_view kTicks = u" clock ticks.";
// The most decimal digits of an unsigned 64-bit count.
constexpr std::size_t kMaxDigits = 20;

// Appends the unsigned decimal digits of value, as a stream with default formatting writes them.
void AppendDecimal(UTF16String& out, std::uint64_t value) {
  char16_t digits[kMaxDigits];
  char16_t* end = digits + kMaxDigits;
  char16_t* p = end;
  do {
    *--p = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  out.append(p, static_cast<std::size_t>(end - p));
}

}  // namespace

void TestLogText::AppendLine(std::u16string_view text) {
  lines_.append(text);
  lines_.push_back(u'\n');
}

void TestLogText::AppendNarrowLine(const char* text) {
  for (; *text != '\0'; ++text) {
    lines_.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
  }
  lines_.push_back(u'\n');
}

void TestLogText::AppendTo(UTF16String& out) const {
  // One reservation for the heading, the longest elapsed line and the rest, newlines included.
  const std::size_t nameSize = name_ != nullptr ? name_->size() : 0;
  out.reserve(out.size() + kHeading.size() + nameSize + 1 + kElapsed.size() + kMaxDigits +
              kTicks.size() + 1 + lines_.size());
  out.append(kHeading);
  if (name_ != nullptr) out.append(*name_);
  out.push_back(u'\n');
  if (timed_) {
    out.append(kElapsed);
    AppendDecimal(out, elapsed_);
    out.append(kTicks);
    out.push_back(u'\n');
  }
  out.append(lines_);
}

UTF16String TestLogText::str() const {
  UTF16String text;
  AppendTo(text);
  return text;
}

namespace {
constexpr std::u16string_view kUnknownError = u"Unknown Error!";
constexpr std::u16string_view kSkipped = u"Skipped: ";
}  // namespace

void AppendThrownLine(TestLogText& log, const ExceptionDescription& thrown) {
  switch (thrown.kind) {
    case ErrorKind::kNone:
      break;
    case ErrorKind::kTestFailure:
      log.AppendLine(tessil::utility::UTF8ToUTF16Lenient(thrown.what));
      break;
    case ErrorKind::kTestError:
      log.AppendLine(TestError::Description());
      break;
    case ErrorKind::kException:
      log.AppendNarrowLine(thrown.what.c_str());
      break;
    default:
      log.AppendLine(kUnknownError);
      break;
  }
}

void AppendSkippedLine(TestLogText& log, const UTF16String& reason) {
  UTF16String line(kSkipped);
  line.append(reason);
  log.AppendLine(line);
}

}  // namespace Vorn
