// Reading lines at a terminal: through the build's line editing, or as the terminal gives them.
#include "LineEditor.h"

#include <cstdio>
#include <iostream>

#include <ConsolePlatform/Interrupt.h>
#include <ConsolePlatform/Terminal.h>

namespace vorn_console {

LineEditor::LineEditor(const Settings& settings) : prompt_(settings.prompt) {
  if (platform::IsTerminal(0) && platform::IsTerminal(2)) {
    editing_ = MakeLineEditing(settings);
  }
}

LineEditor::~LineEditor() = default;

LineEditor::Outcome LineEditor::ReadLine(std::string& line) {
  if (editing_ != nullptr) return editing_->ReadLine(line);
  std::cerr << prompt_ << std::flush;
  platform::InterruptCatcher catcher;
  if (std::getline(std::cin, line)) return Outcome::kLine;
  // The handler of Ctrl-C may run just after the read gave up.
  if (catcher.Wait(100)) {
    std::clearerr(stdin);
    std::cin.clear();
    std::cerr << std::endl;
    return Outcome::kAbandoned;
  }
  std::cerr << std::endl;
  return Outcome::kEnd;
}

}  // namespace vorn_console
