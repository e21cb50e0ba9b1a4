// Running a function in a child process of its own: fork on POSIX systems, nothing on Windows.
#include "tessil/ChildRun.h"

#if defined(_WIN32)

#include <string>

namespace tessil {
namespace system {

ChildEnd RunInChild(void (*)(void*), void*) { return ChildEnd{}; }

std::string SignalName(int signal) { return "signal " + std::to_string(signal); }

}  // namespace system
}  // namespace tessil

#else

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessil {
namespace system {

ChildEnd RunInChild(void (*function)(void*), void* argument) {
  ChildEnd end;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return end;
  const pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return end;
  }
  if (child == 0) {
    // The parent's crash handlers would report the parent's run: the child dies as the system
    // lets a process die.
    for (const int fatal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(fatal, SIG_DFL);
    close(pipeEnds[0]);
    dup2(pipeEnds[1], 2);
    close(pipeEnds[1]);
    try {
      function(argument);
    } catch (...) {
    }
    // No flush: the buffers are the parent's, which writes them itself.
    _exit(0);
  }
  close(pipeEnds[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(pipeEnds[0], buffer, sizeof buffer);
    if (count > 0) {
      end.errors.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return end;
  }
  end.ran = true;
  end.signaled = WIFSIGNALED(status);
  end.code = end.signaled ? WTERMSIG(status) : WEXITSTATUS(status);
  return end;
}

std::string SignalName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
    case SIGKILL:
      return "SIGKILL";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace system
}  // namespace tessil

#endif
