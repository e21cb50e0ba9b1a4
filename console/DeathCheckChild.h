// Death checks in a child console: where the framework cannot fork a child for a death check
// (Windows), the console starts its own program again with the same command line, to run the one
// case and, in it, the one death check's statement.
#pragma once

#include <string>
#include <vector>

#include "ConsoleOptions.h"

namespace vorn_console {

// Has the framework run each death check that it cannot fork in this program started again with
// arguments (UTF-8, the program's name first), its standard error kept for the check.
void OfferDeathCheckChildren(const std::vector<std::string>& arguments);

// Tells whether this console was started to run one death check. If so, it has made options run
// only that check's case, with no report, supervision, repetition or shuffling, and made the
// framework run only that check's statement: the console then ends when the statement ends, with
// status 0 when it returns.
bool TakeDeathCheck(ConsoleOptions& options);

}  // namespace vorn_console
