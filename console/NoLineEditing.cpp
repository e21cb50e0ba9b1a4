// A build without line editing: lines are read as the terminal gives them.
#include "LineEditor.h"

namespace vorn_console {

std::unique_ptr<LineEditor::Editing> MakeLineEditing(const LineEditor::Settings&) {
  return nullptr;
}

}  // namespace vorn_console
