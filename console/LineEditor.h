// Reading the lines a person types at a terminal.
#pragma once

#include <memory>
#include <string>

namespace vorn_console {

class Completion;

// Reads lines from standard input with a prompt on standard error. When both are terminals and
// the build has libedit, the line can be edited, recalls the history (kept in a file when one is
// named) and completes with Tab; otherwise lines are read as they come, as the terminal's own
// line editing gives them. Ctrl-C abandons the line being typed. The completion is not owned and
// must outlive the editor.
class LineEditor {
 public:
  struct Settings {
    std::string prompt;
    // The history file; empty keeps the history for the session only.
    std::string historyFile;
    const Completion* completion = nullptr;
  };

  // What ReadLine got.
  enum class Outcome {
    kLine,       // a line, without its line end
    kAbandoned,  // Ctrl-C abandoned the line being typed
    kEnd,        // end of input (Ctrl-D on an empty line) or an error
  };

  // How a build with line editing reads lines; see MakeLineEditing.
  class Editing {
   public:
    virtual ~Editing() = default;
    virtual Outcome ReadLine(std::string& line) = 0;
  };

  explicit LineEditor(const Settings& settings);
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;
  ~LineEditor();

  // Shows the prompt and reads one line into line.
  Outcome ReadLine(std::string& line);

 private:
  std::string prompt_;
  std::unique_ptr<Editing> editing_;  // null: lines are read as they come
};

// Returns the line editing of this build for settings, or null for a build without it.
std::unique_ptr<LineEditor::Editing> MakeLineEditing(const LineEditor::Settings& settings);

}  // namespace vorn_console
