// Taking a console line apart into its command name and argument text.
#pragma once

#include <string>

#include <tessil/UTF16String.h>

namespace vorn_console {

// A console line taken apart: the command name is its first word, the argument text the rest,
// each without the white space around it; both in UTF-8 as typed and in UTF-16 for the commands.
struct ConsoleLine {
  std::string name;
  std::string arguments;
  UTF16String wideName;
  UTF16String wideArguments;
};

// Splits the UTF-8 line into out at white space (space, tab, carriage return, line feed, vertical
// tab, form feed); a blank line gives an empty name and arguments. Returns false,
// leaving out unspecified, when the line is not well-formed UTF-8 anywhere.
bool SplitConsoleLine(const std::string& line, ConsoleLine& out);

}  // namespace vorn_console
