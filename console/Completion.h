// Completion of console lines: command names, and test paths for the commands that take one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <tessil/UTF16String.h>

namespace vorn_console {

// What completing the word before the cursor gives.
struct CompletionResult {
  // Where the word that is completed begins, in bytes from the line's start.
  std::size_t wordBegin = 0;
  // The text that takes the word's place: the one match, or what every match begins with.
  std::string replacement;
  // Every match, sorted; empty when nothing matches.
  std::vector<std::string> matches;
};

// Completes console lines against a fixed set of command names and installed test cases. A
// path is completed one segment at a time by the selection's rules (Vorn::TestNames): A to Z
// match either case, nothing else is folded, and a path that does not begin with the root's name
// is taken below the root suite.
class Completion {
 public:
  // commands: the names a line can begin with; qualifiedNames: those of the installed test cases.
  Completion(std::vector<std::string> commands, std::vector<UTF16String> qualifiedNames);

  // Completes the last word of beforeCursor, the UTF-8 text of the line up to the cursor.
  CompletionResult Complete(std::string_view beforeCursor) const;

  // Returns the completion for the running console: the registered commands with "help", "exit"
  // and "quit", and every test case the driver enumerates for an empty path.
  static Completion ForInstalledTests();

 private:
  CompletionResult CompleteCommand(std::string_view word) const;
  CompletionResult CompletePath(std::string_view typed) const;

  std::vector<std::string> commands_;
  std::vector<UTF16String> qualifiedNames_;
};

}  // namespace vorn_console
