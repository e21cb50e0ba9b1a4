// Passing output on while handing a copy of a stretch of it to a capture.
#include "OutputTee.h"

namespace vorn_console {

void OutputTee::Capture(const char_type* units, std::size_t count) {
  if (!started_) {
    capture_->Start();
    started_ = true;
  }
  capture_->Add(units, count);
}

OutputTee::int_type OutputTee::overflow(int_type unit) {
  if (traits_type::eq_int_type(unit, traits_type::eof())) return traits_type::not_eof(unit);
  const char_type character = traits_type::to_char_type(unit);
  if (capture_ != nullptr) Capture(&character, 1);
  return target_->sputc(character);
}

std::streamsize OutputTee::xsputn(const char_type* units, std::streamsize count) {
  if (capture_ != nullptr) Capture(units, static_cast<std::size_t>(count));
  return target_->sputn(units, count);
}

int OutputTee::sync() { return target_->pubsync(); }

}  // namespace vorn_console
