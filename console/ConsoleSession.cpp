// Running console lines against the host's command registry.
#include "ConsoleSession.h"

#include <exception>
#include <istream>
#include <ostream>

#include <VornFoundation/Exception.h>
#include <tessil/Console.h>
#include <tessil/UTF16String.h>

#include "EscapedText.h"

namespace vorn_console {
namespace {

// The command that --repeat runs more than once.
const char kRunCommand[] = "test.run";

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

ConsoleSession::ConsoleSession(int outputFd, std::ostream& errors)
    : buffer_(outputFd), watcher_(buffer_), out_(&buffer_), errors_(errors) {
  out_.imbue(tessil::UTF16Locale());
}

ConsoleSession::~ConsoleSession() { out_.flush(); }

void ConsoleSession::Raise(ExitStatus status) {
  if (status > status_) status_ = status;
}

bool ConsoleSession::RunLine(const std::string& line) {
  std::size_t begin = 0;
  while (begin < line.size() && IsSpace(line[begin])) ++begin;
  std::size_t end = line.size();
  while (end > begin && IsSpace(line[end - 1])) --end;
  if (begin == end) return true;
  std::size_t nameEnd = begin;
  while (nameEnd < end && !IsSpace(line[nameEnd])) ++nameEnd;
  std::size_t argumentsBegin = nameEnd;
  while (argumentsBegin < end && IsSpace(line[argumentsBegin])) ++argumentsBegin;
  const std::string name = line.substr(begin, nameEnd - begin);
  const std::string arguments = line.substr(argumentsBegin, end - argumentsBegin);

  if (name == "exit" || name == "quit") return false;
  if (name == "help") {
    Help();
    return true;
  }

  UTF16String wideName;
  UTF16String wideArguments;
  if (!tessil::utility::UTF8ToUTF16(name, wideName) ||
      !tessil::utility::UTF8ToUTF16(arguments, wideArguments)) {
    errors_ << "vorn-console: the line is not valid UTF-8: " << EscapedText(line) << std::endl;
    if (!forgiving_) Raise(kExitError);
    return true;
  }
  if (tessil::console::CommandRegistry::Find(wideName) == nullptr) {
    errors_ << "vorn-console: unknown command '" << EscapedText(name) << "' (try 'help')"
            << std::endl;
    if (!forgiving_) Raise(kExitError);
    return true;
  }

  if (forgiving_) status_ = kExitOk;
  const std::size_t times = name == kRunCommand ? repeat_ : 1;
  for (std::size_t time = 0; time < times; ++time) Invoke(name, wideName, wideArguments);
  return true;
}

void ConsoleSession::Invoke(const std::string& name, const UTF16String& wideName,
                            const UTF16String& wideArguments) {
  watcher_.Clear();
  try {
    tessil::console::CommandRegistry::Invoke(wideName, wideArguments, out_);
  } catch (const std::exception& error) {
    errors_ << "vorn-console: '" << name << "' failed: " << error.what() << std::endl;
    Raise(kExitError);
  } catch (const Vorn::Exception& error) {
    errors_ << "vorn-console: '" << name << "' failed: " << error.What() << std::endl;
    Raise(kExitError);
  } catch (...) {
    errors_ << "vorn-console: '" << name << "' failed with an unknown error" << std::endl;
    Raise(kExitError);
  }
  // A command that failed midway may leave the stream bad; the next line starts afresh.
  out_.clear();
  out_.flush();
  out_.clear();
  if (buffer_.WriteFailed()) {
    errors_ << "vorn-console: cannot write to standard output" << std::endl;
    Raise(kExitError);
  }
  if (watcher_.SawFailures()) Raise(kExitTestsFailed);
}

void ConsoleSession::RunLines(std::istream& input, const std::string& prompt) {
  std::string line;
  while (true) {
    if (!prompt.empty()) errors_ << prompt << std::flush;
    if (!std::getline(input, line)) break;
    if (!RunLine(line)) break;
  }
  if (!prompt.empty() && !input) errors_ << std::endl;
}

void ConsoleSession::Help() {
  for (const auto& entry : tessil::console::CommandRegistry::Commands()) {
    out_ << entry.usage << std::endl;
  }
  out_ << u"help - lists the commands and what they do." << std::endl;
  out_ << u"exit, quit - ends the session." << std::endl;
}

}  // namespace vorn_console
