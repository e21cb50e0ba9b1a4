// A console session with a person at a terminal.
#pragma once

#include <string>

#include "ConsoleSession.h"
#include "SelectionFilter.h"

namespace vorn_console {

// Where the history of the lines typed is kept across sessions.
struct HistorySettings {
  bool keep = true;  // false: the history lasts for the session only
  std::string file;  // empty: DefaultHistoryFile()
};

// Returns $XDG_STATE_HOME/vorn-console/history, or ~/.local/state/vorn-console/history without
// that variable; empty when neither folder is known.
std::string DefaultHistoryFile();

// Runs the lines a person types until "exit", "quit" or the end of input, with line editing,
// history and completion where the build has them. The session is made forgiving: a line that
// cannot run is reported and forgotten, and the status is that of the last command carried out.
// Ctrl-C during a line's run stops it after the test running then, through filter (the driver's
// filter), and returns to the prompt; a second Ctrl-C ends the console.
void RunInteractive(ConsoleSession& session, const HistorySettings& history,
                    SelectionFilter& filter);

}  // namespace vorn_console
