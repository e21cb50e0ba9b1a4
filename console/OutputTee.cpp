// Passing output on while keeping a copy of a stretch of it.
#include "OutputTee.h"

namespace vorn_console {

void OutputTee::StartCapture() {
  captured_.clear();
  capturing_ = true;
}

const UTF16String& OutputTee::StopCapture() {
  capturing_ = false;
  return captured_;
}

OutputTee::int_type OutputTee::overflow(int_type unit) {
  if (traits_type::eq_int_type(unit, traits_type::eof())) return traits_type::not_eof(unit);
  const char_type character = traits_type::to_char_type(unit);
  if (capturing_) captured_.push_back(character);
  return target_->sputc(character);
}

std::streamsize OutputTee::xsputn(const char_type* units, std::streamsize count) {
  if (capturing_) captured_.append(units, static_cast<std::size_t>(count));
  return target_->sputn(units, count);
}

int OutputTee::sync() { return target_->pubsync(); }

}  // namespace vorn_console
