// A pass-through stream buffer that notices a run summary reporting failed tests.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

namespace vorn_console {

// Forwards every unit and every flush to the target buffer unchanged, and watches the lines
// going through for a run summary's "    N test(s) failed." line. The target is not owned.
class FailureWatcher : public std::basic_streambuf<char16_t> {
 public:
  explicit FailureWatcher(std::basic_streambuf<char16_t>& target);

  // Forgets what was seen so far.
  void Clear();

  // Tells whether a summary line reporting one or more failed tests went through since Clear.
  bool SawFailures() const { return sawFailures_; }

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char_type* s, std::streamsize n) override;
  int sync() override;

 private:
  void Watch(const char_type* s, std::size_t n);
  void EndOfLine();

  std::basic_streambuf<char16_t>* target_;
  std::u16string line_;
  bool lineTooLong_ = false;
  bool sawFailures_ = false;
};

}  // namespace vorn_console
