// Windows: the command line that starts a program with its arguments, the job that ends a child
// with this process, and the variable in which a child finds what its parent handed it, shared by
// the files that start one.
#pragma once

#if defined(_WIN32)

#include <string>
#include <vector>

namespace vorn_console {
namespace platform {

// Returns the UTF-8 text as UTF-16; empty when it is not valid UTF-8.
std::wstring WideText(const std::string& text);

// Returns the arguments (UTF-8, the program's name first) as one command line, each quoted the
// way the runtime's command-line parser takes it apart again.
std::wstring CommandLineOf(const std::vector<std::string>& arguments);

// Sets value to the environment variable's value and removes the variable, so that a process this
// one starts does not inherit it; false when it is not set or is longer than 100 characters.
bool TakeVariable(const std::string& name, std::wstring& value);

// Returns a new job that kills the processes in it when its last handle is closed, as when this
// process ends; null when the system makes none. A child started suspended is put in it.
void* MakeClosingJob();

}  // namespace platform
}  // namespace vorn_console

#endif
