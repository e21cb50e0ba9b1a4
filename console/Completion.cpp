// Completing command names and test paths.
#include "Completion.h"

#include <algorithm>

#include <tessil/Console.h>
#include <tessil/UTF16Stream.h>
#include <tessil/UTF16String.h>

namespace vorn_console {
namespace {

constexpr std::string_view kRoot = "root";
constexpr std::string_view kRootPrefix = "root.";

// The commands whose argument text is a test path.
const char* const kPathCommands[] = {"test.list", "test.run"};

// The console's own words, which are no registered commands.
const char* const kBuiltins[] = {"help", "exit", "quit"};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Fold(text[i]) != Fold(prefix[i])) return false;
  }
  return true;
}

// Returns what every match begins with, taking the first match's letters, cut back to whole
// UTF-8 characters.
std::string CommonPrefix(const std::vector<std::string>& matches, bool folded) {
  std::string prefix = matches.front();
  for (const std::string& match : matches) {
    std::size_t same = 0;
    while (same < prefix.size() && same < match.size() &&
           (folded ? Fold(prefix[same]) == Fold(match[same]) : prefix[same] == match[same])) {
      ++same;
    }
    prefix.resize(same);
  }
  std::size_t size = prefix.size();
  if (size < matches.front().size()) {
    while (size > 0 && (static_cast<unsigned char>(matches.front()[size]) & 0xC0) == 0x80) --size;
  }
  prefix.resize(size);
  return prefix;
}

void SortUnique(std::vector<std::string>& texts) {
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
}

}  // namespace

Completion::Completion(std::vector<std::string> commands, std::vector<std::string> testPaths)
    : commands_(std::move(commands)) {
  SortUnique(commands_);
  qualifiedNames_.reserve(testPaths.size());
  for (const std::string& path : testPaths) {
    qualifiedNames_.push_back(std::string(kRootPrefix) + path);
  }
}

CompletionResult Completion::Complete(std::string_view beforeCursor) const {
  std::size_t nameBegin = 0;
  while (nameBegin < beforeCursor.size() && IsSpace(beforeCursor[nameBegin])) ++nameBegin;
  std::size_t nameEnd = nameBegin;
  while (nameEnd < beforeCursor.size() && !IsSpace(beforeCursor[nameEnd])) ++nameEnd;
  if (nameEnd == beforeCursor.size()) {
    CompletionResult result = CompleteCommand(beforeCursor.substr(nameBegin));
    result.wordBegin = nameBegin;
    return result;
  }
  const std::string_view name = beforeCursor.substr(nameBegin, nameEnd - nameBegin);
  std::size_t argumentBegin = nameEnd;
  while (argumentBegin < beforeCursor.size() && IsSpace(beforeCursor[argumentBegin])) {
    ++argumentBegin;
  }
  CompletionResult result;
  for (const char* command : kPathCommands) {
    if (name == command) result = CompletePath(beforeCursor.substr(argumentBegin));
  }
  result.wordBegin = argumentBegin;
  return result;
}

CompletionResult Completion::CompleteCommand(std::string_view word) const {
  CompletionResult result;
  for (const std::string& command : commands_) {
    if (command.compare(0, word.size(), word) == 0) result.matches.push_back(command);
  }
  if (result.matches.size() == 1) {
    result.replacement = result.matches.front() + " ";
  } else if (!result.matches.empty()) {
    result.replacement = CommonPrefix(result.matches, false);
  }
  return result;
}

CompletionResult Completion::CompletePath(std::string_view typed) const {
  // The selection's own rule: a path that does not begin with "root" lies below the root suite.
  const bool fromRoot = typed.substr(0, kRoot.size()) == kRoot;
  std::string normalised(fromRoot ? std::string_view() : kRootPrefix);
  normalised += typed;
  const std::size_t shown = fromRoot ? 0 : kRootPrefix.size();
  CompletionResult result;
  for (const std::string& name : qualifiedNames_) {
    if (!StartsWithFolded(name, normalised)) continue;
    const std::size_t dot = name.find('.', normalised.size());
    const std::size_t end = dot == std::string::npos ? name.size() : dot + 1;
    result.matches.push_back(name.substr(shown, end - shown));
  }
  // "ro" may be on its way to "root.".
  if (!typed.empty() && typed.size() < kRoot.size() && kRoot.substr(0, typed.size()) == typed) {
    result.matches.push_back(std::string(kRootPrefix));
  }
  SortUnique(result.matches);
  if (!result.matches.empty()) result.replacement = CommonPrefix(result.matches, true);
  return result;
}

Completion Completion::ForInstalledTests() {
  std::vector<std::string> commands(std::begin(kBuiltins), std::end(kBuiltins));
  for (const auto& entry : tessil::console::CommandRegistry::Commands()) {
    commands.push_back(tessil::utility::UTF16ToUTF8(entry.name));
  }
  std::vector<std::string> paths;
  try {
    tessil::oUTF16StringStream listing;
    if (tessil::console::CommandRegistry::Invoke(tessil::utility::AsciiToUTF16("test.list"),
                                                 UTF16String(), listing)) {
      paths = ParseListing(tessil::utility::UTF16ToUTF8(listing.str()));
    }
  } catch (...) {
    // Without the listing only the command names complete.
  }
  return Completion(std::move(commands), std::move(paths));
}

std::vector<std::string> ParseListing(const std::string& listing) {
  // Two lines of banner, a line per case, an empty line.
  std::vector<std::string> paths;
  std::size_t lineNumber = 0;
  for (std::size_t begin = 0; begin < listing.size(); ++lineNumber) {
    std::size_t end = listing.find('\n', begin);
    if (end == std::string::npos) end = listing.size();
    if (lineNumber >= 2) {
      if (end == begin) break;
      paths.push_back(listing.substr(begin, end - begin));
    }
    begin = end + 1;
  }
  return paths;
}

}  // namespace vorn_console
