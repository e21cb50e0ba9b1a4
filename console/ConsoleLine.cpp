// Splitting console lines into command name and argument text.
#include "ConsoleLine.h"

namespace vorn_console {
namespace {

bool IsLineSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

bool SplitConsoleLine(const std::string& line, ConsoleLine& out) {
  // White space is ASCII and never part of a longer UTF-8 sequence: splitting at its bytes keeps
  // every character whole, and the line is well-formed exactly when both parts are.
  std::size_t begin = 0;
  while (begin < line.size() && IsLineSpace(line[begin])) ++begin;
  std::size_t end = line.size();
  while (end > begin && IsLineSpace(line[end - 1])) --end;
  std::size_t nameEnd = begin;
  while (nameEnd < end && !IsLineSpace(line[nameEnd])) ++nameEnd;
  std::size_t argumentsBegin = nameEnd;
  while (argumentsBegin < end && IsLineSpace(line[argumentsBegin])) ++argumentsBegin;
  out.name.assign(line, begin, nameEnd - begin);
  out.arguments.assign(line, argumentsBegin, end - argumentsBegin);
  return tessil::utility::UTF8ToUTF16(out.name, out.wideName) &&
         tessil::utility::UTF8ToUTF16(out.arguments, out.wideArguments);
}

}  // namespace vorn_console
