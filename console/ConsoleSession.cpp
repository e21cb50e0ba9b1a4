// Running console lines against the host's command registry.
#include "ConsoleSession.h"

#include <exception>
#include <istream>
#include <ostream>

#include <VornFoundation/Exception.h>
#include <tessil/Console.h>
#include <tessil/System.h>
#include <tessil/UTF16String.h>

#include "ConsoleLine.h"
#include "EscapedText.h"

namespace vorn_console {

void ReserveStandardStreams(std::ostream& errors) {
  if (tessil::system::ReserveStandardStreams().output) {
    errors << "vorn-console: standard output is closed; the commands' output is lost" << std::endl;
  }
}

ConsoleSession::ConsoleSession(int outputFd, std::ostream& errors)
    : buffer_(outputFd), watcher_(buffer_), out_(&buffer_), errors_(errors) {
  out_.imbue(tessil::UTF16Locale());
}

ConsoleSession::~ConsoleSession() { out_.flush(); }

void ConsoleSession::Raise(ExitStatus status) {
  if (status > status_) status_ = status;
}

bool ConsoleSession::RunLine(const std::string& line) {
  ConsoleLine parts;
  if (!SplitConsoleLine(line, parts)) {
    errors_ << "vorn-console: the line is not valid UTF-8: " << EscapedText(line) << std::endl;
    if (!forgiving_) Raise(kExitError);
    return true;
  }
  const std::string& name = parts.name;
  if (name.empty()) return true;
  if (name == "exit" || name == "quit") return false;
  if (name == "help") {
    Help();
    EndOutput(name);
    return true;
  }
  if (tessil::console::CommandRegistry::Find(parts.wideName) == nullptr) {
    errors_ << "vorn-console: unknown command '" << EscapedText(name) << "' (try 'help')"
            << std::endl;
    if (!forgiving_) Raise(kExitError);
    return true;
  }

  if (forgiving_) status_ = kExitOk;
  watcher_.Clear();
  try {
    tessil::console::CommandRegistry::Invoke(parts.wideName, parts.wideArguments, out_);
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
  EndOutput(name);
  if (watcher_.SawFailures()) Raise(kExitTestsFailed);
  return true;
}

void ConsoleSession::EndOutput(const std::string& name) {
  // A stream that went bad or failed midway dropped the rest of the line's output; the next line
  // starts afresh, and so does the judgement of its writes.
  const bool streamFailed = out_.fail();
  out_.clear();
  out_.flush();
  out_.clear();
  if (buffer_.WriteFailed()) {
    errors_ << "vorn-console: cannot write to standard output" << std::endl;
    Raise(kExitError);
    buffer_.ClearWriteFailure();
  } else if (streamFailed) {
    errors_ << "vorn-console: the output of '" << name << "' is incomplete: its stream failed"
            << std::endl;
    Raise(kExitError);
  }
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
