// The text of a test case's log, formed when it is read.
#include "TestLog.h"

#include "Vorn/ExceptionDescription.h"
#include "Vorn/TestFailure.h"

namespace Vorn {
namespace {

constexpr std::u16string_view kHeading = u"Test: ";
constexpr std::u16string_view kElapsed = u"Elapsed Time: ";
constexpr std::u16string_view kTicks = u" clock ticks.";
// The most decimal digits of an unsigned 64-bit count, and the powers of ten below its maximum.
constexpr std::size_t kMaxDigits = 20;
struct PowersOfTen {
  constexpr PowersOfTen() : values() {
    std::uint64_t power = 1;
    for (std::uint64_t& value : values) {
      value = power;
      power *= 10;
    }
  }
  std::uint64_t values[kMaxDigits];
};
constexpr PowersOfTen kPowersOfTen;

// Returns how many decimal digits value has: its bit length times log10(2) gives either that
// count or one less.
std::size_t DigitCount(std::uint64_t value) {
  if (value < 10) return 1;
  const auto bits = static_cast<std::size_t>(64 - __builtin_clzll(value));
  const std::size_t count = (bits * 1233) >> 12;
  return value >= kPowersOfTen.values[count] ? count + 1 : count;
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

void TestLogText::AppendTo(UTF16String& out) const { WriteAt(out, out.size()); }

void TestLogText::WriteTo(UTF16String& out) const { WriteAt(out, 0); }

void TestLogText::WriteAt(UTF16String& out, std::size_t start) const {
  const std::size_t digitCount = timed_ ? DigitCount(elapsed_) : 0;
  const std::size_t nameSize = name_ != nullptr ? name_->size() : 0;
  const std::size_t elapsedSize = timed_ ? kElapsed.size() + digitCount + kTicks.size() + 1 : 0;
  const std::size_t end = start + kHeading.size() + nameSize + 1 + elapsedSize + lines_.size();
  // The text is sized once and written in place: the heading, the elapsed line, the rest. Units
  // the string already has are written over rather than filled first.
  if (out.size() < end) {
    out.resize(end);
  } else {
    out.erase(end);
  }
  char16_t* p = out.data() + start;
  const auto put = [&p](const char16_t* units, std::size_t count) {
    std::char_traits<char16_t>::copy(p, units, count);
    p += count;
  };
  put(kHeading.data(), kHeading.size());
  if (nameSize != 0) put(name_->data(), nameSize);
  *p++ = u'\n';
  if (timed_) {
    put(kElapsed.data(), kElapsed.size());
    // Two digits a step, from the back.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    p += digitCount;
    char16_t* digit = p;
    std::uint64_t value = elapsed_;
    while (value >= 100) {
      const auto pair = static_cast<std::size_t>(value % 100) * 2;
      value /= 100;
      *--digit = static_cast<char16_t>(kPairs[pair + 1]);
      *--digit = static_cast<char16_t>(kPairs[pair]);
    }
    if (value >= 10) {
      *--digit = static_cast<char16_t>(kPairs[value * 2 + 1]);
      *--digit = static_cast<char16_t>(kPairs[value * 2]);
    } else {
      *--digit = static_cast<char16_t>(u'0' + value);
    }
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
