// A stream buffer that passes output on unchanged and keeps a copy of a stretch of it.
#pragma once

#include <streambuf>

#include <tessil/UTF16String.h>

namespace vorn_console {

// Stands in front of the console's own buffer: every unit and every flush goes on to it at once,
// so what reaches the output and when is just as without the tee; between StartCapture and
// StopCapture the units are also kept. The target is not owned and outlives the tee.
class OutputTee : public std::basic_streambuf<char16_t> {
 public:
  explicit OutputTee(std::basic_streambuf<char16_t>& target) : target_(&target) {}
  OutputTee(const OutputTee&) = delete;
  OutputTee& operator=(const OutputTee&) = delete;

  // Starts keeping what passes, forgetting what was kept before.
  void StartCapture();
  // Stops keeping and returns what was kept since StartCapture; valid until the next start.
  const UTF16String& StopCapture();

 protected:
  int_type overflow(int_type unit) override;
  std::streamsize xsputn(const char_type* units, std::streamsize count) override;
  int sync() override;

 private:
  std::basic_streambuf<char16_t>* target_;
  bool capturing_ = false;
  UTF16String captured_;
};

}  // namespace vorn_console
