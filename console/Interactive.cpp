// The interactive session: prompt, line editing, completion and history around ConsoleSession.
#include "Interactive.h"

#include <cstdlib>
#include <filesystem>

#include "Completion.h"
#include "LineEditor.h"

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

void RunInteractive(ConsoleSession& session, const HistorySettings& history) {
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
    if (outcome == LineEditor::Outcome::kLine && !session.RunLine(line)) break;
  }
}

}  // namespace vorn_console
