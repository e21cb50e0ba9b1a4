// Running console lines against the host's command registry.
#include "ConsoleSession.h"

#include <exception>
#include <istream>
#include <ostream>

#include <Vorn/TestDriver.h>
#include <VornFoundation/Exception.h>
#include <tessil/Console.h>
#include <tessil/Files.h>
#include <tessil/UTF16String.h>

namespace vorn_console {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

ConsoleSession::ConsoleSession(int outputFd, std::ostream& errors, const SessionOptions& options)
    : options_(options),
      buffer_(outputFd),
      tee_(options.junitPath.empty() ? nullptr : new OutputTee(buffer_)),
      target_(tee_ ? static_cast<std::basic_streambuf<char16_t>*>(tee_.get()) : &buffer_),
      out_(target_),
      pristine_(nullptr),
      errors_(errors),
      results_(errors, options.results) {
  out_.imbue(tessil::UTF16Locale());
  pristine_.imbue(tessil::UTF16Locale());
  Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
  driver->AddListener(&results_);
  if (tee_) {
    junit_.reset(new JUnitReport(*tee_, tessil::system::HostName()));
    driver->AddListener(junit_.get());
  }
}

ConsoleSession::~ConsoleSession() {
  Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
  driver->RemoveListener(junit_.get());
  driver->RemoveListener(&results_);
  ResetStream();
  out_.flush();
}

void ConsoleSession::Raise(ExitStatus status) { status_ = WorseStatus(status_, status); }

void ConsoleSession::ResetStream() {
  // rdbuf also clears the state; copyfmt brings flags, fill, precision, width, locale, tie and
  // the exception mask, and drops whatever a command registered on the stream.
  out_.rdbuf(target_);
  out_.exceptions(std::ios_base::goodbit);
  out_.copyfmt(pristine_);
  out_.clear();
}

void ConsoleSession::Finish() {
  if (!junit_) return;
  std::string error;
  if (!tessil::system::WriteFileAtomically(options_.junitPath, junit_->Document(), error)) {
    errors_ << "vorn-console: cannot write the JUnit report " << error << std::endl;
    Raise(kExitError);
  }
}

bool ConsoleSession::RunLine(const std::string& line) {
  std::size_t begin = 0;
  while (begin < line.size() && IsSpace(line[begin])) ++begin;
  std::size_t end = line.size();
  while (end > begin && IsSpace(line[end - 1])) --end;
  if (begin == end) return true;
  ResetStream();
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
    errors_ << "vorn-console: the line is not valid UTF-8: " << line << std::endl;
    Raise(kExitError);
    return true;
  }
  if (tessil::console::CommandRegistry::Find(wideName) == nullptr) {
    errors_ << "vorn-console: unknown command '" << name << "' (try 'help')" << std::endl;
    Raise(kExitError);
    return true;
  }

  bool threw = true;
  try {
    tessil::console::CommandRegistry::Invoke(wideName, wideArguments, out_);
    threw = false;
  } catch (const std::exception& error) {
    errors_ << "vorn-console: '" << name << "' failed: " << error.what() << std::endl;
  } catch (const Vorn::Exception& error) {
    errors_ << "vorn-console: '" << name << "' failed: " << error.What() << std::endl;
  } catch (...) {
    errors_ << "vorn-console: '" << name << "' failed with an unknown error" << std::endl;
  }
  if (threw) Raise(kExitError);
  results_.LineEnded();
  if (junit_) junit_->LineEnded();
  const bool leftBad = !out_.good();
  // What the command left in the buffer still goes out, through a stream as good as new.
  ResetStream();
  out_.flush();
  if (buffer_.WriteFailed()) {
    errors_ << "vorn-console: cannot write to standard output" << std::endl;
    Raise(kExitError);
  } else if (leftBad && !threw) {
    errors_ << "vorn-console: '" << name
            << "' left the output stream in a failed state; what it wrote after that was lost"
            << std::endl;
    Raise(kExitError);
  }
  return true;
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
