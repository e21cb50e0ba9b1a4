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
  // The text is sized once and written in place: the heading, the elapsed line, the rest.
  char16_t digits[kMaxDigits];
  char16_t* const digitsEnd = digits + kMaxDigits;
  char16_t* digitsStart = digitsEnd;
  if (timed_) {
    // Two digits a step, from the back.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    std::uint64_t value = elapsed_;
    while (value >= 100) {
      const auto pair = static_cast<std::size_t>(value % 100) * 2;
      value /= 100;
      *--digitsStart = static_cast<char16_t>(kPairs[pair + 1]);
      *--digitsStart = static_cast<char16_t>(kPairs[pair]);
    }
    if (value >= 10) {
      *--digitsStart = static_cast<char16_t>(kPairs[value * 2 + 1]);
      *--digitsStart = static_cast<char16_t>(kPairs[value * 2]);
    } else {
      *--digitsStart = static_cast<char16_t>(u'0' + value);
    }
  }
  const std::size_t nameSize = name_ != nullptr ? name_->size() : 0;
  const auto digitCount = static_cast<std::size_t>(digitsEnd - digitsStart);
  const std::size_t elapsedSize = timed_ ? kElapsed.size() + digitCount + kTicks.size() + 1 : 0;
  const std::size_t start = out.size();
  out.resize(start + kHeading.size() + nameSize + 1 + elapsedSize + lines_.size());
  char16_t* p = &out[start];
  const auto put = [&p](const char16_t* units, std::size_t count) {
    std::char_traits<char16_t>::copy(p, units, count);
    p += count;
  };
  put(kHeading.data(), kHeading.size());
  if (nameSize != 0) put(name_->data(), nameSize);
  *p++ = u'\n';
  if (timed_) {
    put(kElapsed.data(), kElapsed.size());
    put(digitsStart, digitCount);
    put(kTicks.data(), kTicks.size());
    *p++ = u'\n';
  }
  if (!lines_.empty()) put(lines_.data(), lines_.size());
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
