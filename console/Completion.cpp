// Completing command names and test paths.
#include "Completion.h"

#include <algorithm>

#include <Vorn/TestDriver.h>
#include <Vorn/TestNames.h>
#include <tessil/Console.h>
#include <tessil/UTF16String.h>

namespace vorn_console {
namespace {

// The commands whose argument text is a test path.
const char* const kPathCommands[] = {"test.list", "test.run"};

// The console's own words, which are no registered commands.
const char* const kBuiltins[] = {"help", "exit", "quit"};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Folds a byte of UTF-8 text as selection folds a code unit: the bytes of A to Z are the only
// ones it changes.
char16_t Fold(char c) { return Vorn::TestNames::Fold(static_cast<unsigned char>(c)); }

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

Completion::Completion(std::vector<std::string> commands, std::vector<UTF16String> qualifiedNames)
    : commands_(std::move(commands)), qualifiedNames_(std::move(qualifiedNames)) {
  SortUnique(commands_);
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
  CompletionResult result;
  UTF16String wideTyped;
  if (!tessil::utility::UTF8ToUTF16(std::string(typed), wideTyped)) return result;
  // The selection's own rule: a path that does not begin with the root's name lies below it.
  const UTF16String normalised = Vorn::TestNames::Normalise(wideTyped);
  const std::size_t shown = normalised.size() - wideTyped.size();
  for (const UTF16String& name : qualifiedNames_) {
    if (!Vorn::TestNames::IsFoldedPrefix(normalised, name)) continue;
    const std::size_t dot = name.find(Vorn::TestNames::kSeparator, normalised.size());
    const std::size_t end = dot == UTF16String::npos ? name.size() : dot + 1;
    result.matches.push_back(tessil::utility::UTF16ToUTF8(name.substr(shown, end - shown)));
  }
  // "ro" may be on its way to "root.".
  const std::string_view root = Vorn::TestNames::RootName();
  if (!typed.empty() && typed.size() < root.size() && root.substr(0, typed.size()) == typed) {
    result.matches.push_back(std::string(root) + '.');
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
  std::vector<UTF16String> names;
  try {
    for (Vorn::CaseInfo& info : Vorn::TestDriver::Instance()->EnumerateCases(UTF16String())) {
      names.push_back(std::move(info.name.qualifiedName));
    }
  } catch (...) {
    // Without the cases only the command names complete.
  }
  return Completion(std::move(commands), std::move(names));
}

}  // namespace vorn_console
