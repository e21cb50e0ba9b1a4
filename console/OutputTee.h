// A stream buffer that passes output on unchanged and hands a copy of a stretch of it on.
#pragma once

#include <streambuf>

#include "OutputCapture.h"

namespace vorn_console {

// Stands in front of the console's own buffer: every unit and every flush goes on to it at once,
// so what reaches the output and when is just as without the tee; between StartCapture and
// StopCapture the units also go to a capture. The target and the capture are not owned and
// outlive the tee.
class OutputTee : public std::basic_streambuf<char16_t> {
 public:
  explicit OutputTee(std::basic_streambuf<char16_t>& target) : target_(&target) {}
  OutputTee(const OutputTee&) = delete;
  OutputTee& operator=(const OutputTee&) = delete;

  // Starts handing what passes to capture, which starts a new output when the first unit comes.
  void StartCapture(OutputCapture& capture) {
    capture_ = &capture;
    started_ = false;
  }
  // Stops handing on; returns the capture of the stretch, or null when there was none or nothing
  // passed during it.
  OutputCapture* StopCapture() {
    OutputCapture* capture = started_ ? capture_ : nullptr;
    capture_ = nullptr;
    started_ = false;
    return capture;
  }

 protected:
  int_type overflow(int_type unit) override;
  std::streamsize xsputn(const char_type* units, std::streamsize count) override;
  int sync() override;

 private:
  std::basic_streambuf<char16_t>* target_;
  // Hands units to capture_, starting it first unless started_.
  void Capture(const char_type* units, std::size_t count);

  OutputCapture* capture_ = nullptr;
  bool started_ = false;
};

}  // namespace vorn_console
