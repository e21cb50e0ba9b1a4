// Drawing the progress line in place.
#include "Progress.h"

#include <ostream>

#include "EscapedText.h"

namespace vorn_console {
namespace {

constexpr std::chrono::milliseconds kInterval(100);

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

Progress::Progress(std::ostream& out, std::size_t width, Clock clock)
    : out_(&out), width_(width), clock_(std::move(clock)) {}

void Progress::Update(std::size_t done, std::size_t total, const UTF16String& name) {
  const auto now = clock_();
  if (shown_ && now - drawn_ < kInterval) return;
  std::string text = "[" + std::to_string(done) + "/" + std::to_string(total) + "] ";
  // A control character in a name would act on the terminal.
  text += EscapedText(name);
  // One column per character, cut to the width so that the line never wraps.
  std::size_t columns = 0;
  std::size_t end = 0;
  for (; end < text.size(); ++end) {
    if (IsContinuationByte(text[end])) continue;
    if (columns == width_) break;
    ++columns;
  }
  text.resize(end);
  line_ = "\r" + text;
  if (columns < columns_) line_.append(columns_ - columns, ' ');
  *out_ << line_ << std::flush;
  shown_ = true;
  drawn_ = now;
  columns_ = columns;
}

void Progress::Erase() {
  if (!shown_) return;
  line_ = "\r";
  line_.append(columns_, ' ');
  line_ += '\r';
  *out_ << line_ << std::flush;
  shown_ = false;
  columns_ = 0;
}

}  // namespace vorn_console
