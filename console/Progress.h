// The one-line progress indicator of a run on a terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

#include <tessil/UTF16String.h>

namespace vorn_console {

// Shows "[done/selected] case" on one line of a terminal, redrawn in place at most ten times a
// second and erased when asked, so that the lines written around it stay clean. The stream is not
// owned and outlives the indicator.
class Progress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // Draws on out, at most width columns wide, reading the time from clock.
  explicit Progress(std::ostream& out, std::size_t width = 79,
                    Clock clock = &std::chrono::steady_clock::now);

  // Shows that done of total cases have ended and name is running; the first call draws at once,
  // later ones only when a tenth of a second has passed since the last drawing.
  void Update(std::size_t done, std::size_t total, const UTF16String& name);
  // Removes the line, if one is shown; the next Update draws at once.
  void Erase();

 private:
  std::ostream* out_;
  std::size_t width_;
  Clock clock_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point drawn_;
  // The columns of the line shown, to be blanked by the next drawing.
  std::size_t columns_ = 0;
  std::string line_;
};

}  // namespace vorn_console
