// Watching the console's output for a summary with failed tests.
#include "FailureWatcher.h"

#include <string_view>

namespace vorn_console {
namespace {

// A summary line is short; longer lines are passed on without being kept.
constexpr std::size_t kLongestWatchedLine = 48;

// Tells whether line is "    N test(s) failed." with N above zero.
bool IsFailedCountLine(const std::u16string& line) {
  static constexpr std::u16string_view prefix = u"    ";
  static constexpr std::u16string_view suffix = u" test(s) failed.";
  if (line.size() <= prefix.size() + suffix.size()) return false;
  const std::u16string_view text = line;
  if (text.substr(0, prefix.size()) != prefix) return false;
  if (text.substr(text.size() - suffix.size()) != suffix) return false;
  bool nonZero = false;
  for (std::size_t i = prefix.size(); i < line.size() - suffix.size(); ++i) {
    if (line[i] < u'0' || line[i] > u'9') return false;
    if (line[i] != u'0') nonZero = true;
  }
  return nonZero;
}

}  // namespace

FailureWatcher::FailureWatcher(std::basic_streambuf<char16_t>& target) : target_(&target) {}

void FailureWatcher::Clear() {
  line_.clear();
  lineTooLong_ = false;
  sawFailures_ = false;
}

FailureWatcher::int_type FailureWatcher::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const char_type unit = traits_type::to_char_type(ch);
  Watch(&unit, 1);
  return target_->sputc(unit);
}

std::streamsize FailureWatcher::xsputn(const char_type* s, std::streamsize n) {
  Watch(s, static_cast<std::size_t>(n));
  return target_->sputn(s, n);
}

int FailureWatcher::sync() { return target_->pubsync(); }

void FailureWatcher::Watch(const char_type* s, std::size_t n) {
  // Works a line at a time: the units of a line are kept only while it may still be a summary
  // line, so most of the output is just scanned for its newlines.
  const char_type* end = s + n;
  while (s != end) {
    const char_type* lineEnd = s;
    while (lineEnd != end && *lineEnd != u'\n') ++lineEnd;
    if (!lineTooLong_) {
      const auto length = static_cast<std::size_t>(lineEnd - s);
      if (line_.size() + length <= kLongestWatchedLine) {
        line_.append(s, length);
      } else {
        lineTooLong_ = true;
        line_.clear();
      }
    }
    if (lineEnd == end) break;
    EndOfLine();
    s = lineEnd + 1;
  }
}

void FailureWatcher::EndOfLine() {
  if (!lineTooLong_ && IsFailedCountLine(line_)) sawFailures_ = true;
  line_.clear();
  lineTooLong_ = false;
}

}  // namespace vorn_console
