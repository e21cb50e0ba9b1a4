// The standard streams and the command line: terminal detection, binary mode, writing whole
// buffers, closed streams, and the arguments as UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vorn_console {
namespace platform {

// Returns the program's command-line arguments as UTF-8, the program name first. On Windows they
// are read in UTF-16 from the system, since argv holds them in the ANSI code page.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Tells whether the file descriptor is an interactive terminal.
bool IsTerminal(int fd);

// Switches the file descriptor to binary mode where the platform translates line ends, so that
// the bytes written are the bytes that arrive.
void SetBinaryMode(int fd);

// Writes all of the bytes to the file descriptor; returns false when the write fails. A write
// that is interrupted is made again, and one that would block (a non-blocking descriptor that is
// full) waits until the descriptor takes more.
bool WriteAll(int fd, const char* data, std::size_t size);

// Which of the three standard streams were found closed.
struct ClosedStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Gives each closed standard stream (descriptors 0, 1 and 2) the null device in its place, so that
// no file the program opens later takes its number and receives what was meant for the stream.
// Standard output gets it opened for reading only: writing there still fails, as it did on the
// closed descriptor. Returns which streams were closed; call it before anything opens a file.
ClosedStreams ReserveStandardStreams();

}  // namespace platform
}  // namespace vorn_console
