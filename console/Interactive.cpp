// The interactive session: prompt, line editing, completion and history around ConsoleSession.
#include "Interactive.h"

#include <cstdlib>
#include <filesystem>

#include <iostream>

#include <ConsolePlatform/Interrupt.h>

#include "Completion.h"
#include "LineEditor.h"
#include "SelectionFilter.h"

namespace vorn_console {
namespace {

// The path of the history file below a state folder given in the environment, or empty.
std::string Below(const char* folder, const char* rest) {
  if (folder == nullptr || *folder == '\0') return std::string();
  const std::filesystem::path base = std::filesystem::u8path(folder);
  // A relative folder in these variables is to be ignored.
  if (!base.is_absolute()) return std::string();
  return (base / std::filesystem::u8path(rest)).u8string();
}

}  // namespace

std::string DefaultHistoryFile() {
  std::string file = Below(std::getenv("XDG_STATE_HOME"), "vorn-console/history");
  if (file.empty()) file = Below(std::getenv("HOME"), ".local/state/vorn-console/history");
  return file;
}

void RunInteractive(ConsoleSession& session, const HistorySettings& history,
                    SelectionFilter& filter) {
  session.SetForgiving(true);
  const Completion completion = Completion::ForInstalledTests();
  LineEditor::Settings settings;
  settings.prompt = "vorn> ";
  if (history.keep) {
    settings.historyFile = history.file.empty() ? DefaultHistoryFile() : history.file;
  }
  settings.completion = &completion;
  LineEditor editor(settings);
  std::string line;
  while (true) {
    const LineEditor::Outcome outcome = editor.ReadLine(line);
    if (outcome == LineEditor::Outcome::kEnd) break;
    if (outcome != LineEditor::Outcome::kLine) continue;
    // Ctrl-C while the line runs stops it after the test running then, and the prompt comes
    // back; a second Ctrl-C ends the console as ever, for a test that does not end by itself.
    platform::InterruptCatcher catcher(true);
    const auto interrupted = [&catcher] { return catcher.Interrupted(); };
    filter.SetStop(interrupted);
    session.SetStop(interrupted);
    const bool goOn = session.RunLine(line);
    filter.SetStop(nullptr);
    session.SetStop(nullptr);
    if (catcher.Interrupted()) {
      std::cerr << "vorn-console: interrupted: the line stopped after the test that was running"
                << std::endl;
    }
    if (!goOn) break;
  }
}

}  // namespace vorn_console
