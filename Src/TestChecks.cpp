// Failed checks and expectations: their messages, and where each one goes.
#include "Vorn/TestChecks.h"

#include <atomic>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <tessil/ChildRun.h>

#include "CaseExecution.h"
#include "Vorn/DeathChecks.h"
#include "Vorn/TestFailure.h"
#include "Vorn/TestListener.h"

namespace Vorn {
namespace detail {
namespace {

bool IsPlainAscii(std::string_view text) {
  for (const char c : text) {
    if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The texts of the failure being reported. A failed check throws through the functions below,
// and every frame that holds a string to destroy is one more stop for the unwinding; so the texts
// live here, one set per thread, rather than in locals.
struct Scratch {
  std::string text;      // the check's text and what follows it
  std::string function;  // the function the message names
  UTF16String message;
};

Scratch& ScratchTexts() {
  thread_local Scratch scratch;
  return scratch;
}

// The notes of VORN_INFO in scope, outermost first.
std::vector<Note>& Notes() {
  thread_local std::vector<Note> notes;
  return notes;
}

// Appends a line for each note in scope to message.
void AppendNotes(UTF16String& message) {
  for (const Note& note : Notes()) {
    std::ostringstream text;
    note.print(text, note.object);
    message.append(u"\n    info: ");
    message.append(tessil::utility::UTF8ToUTF16Lenient(text.str()));
  }
}

// Sets function to the function text of the message: the running case inside a case's body.
void SetFunctionText(const CheckInfo& check, std::string& function) {
  const CaseExecution* running = check.inCaseBody ? CaseExecution::Current() : nullptr;
  if (running != nullptr) {
    function = running->QualifiedName();
  } else {
    function.assign(check.function != nullptr ? check.function : "");
  }
}

// Sets message to what ThrowTestFailure makes, with text and function read as UTF-8. The
// message begins with the text and ends with the function, so a text or function that is not
// ASCII is left out of ThrowTestFailure's message and put in front of it or after it converted.
void SetFailureMessage(const std::string& text, const std::string& function, const CheckInfo& check,
                       UTF16String& message) {
  const bool asciiText = IsPlainAscii(text);
  const bool asciiFunction = IsPlainAscii(function);
  try {
    ThrowTestFailure(asciiText ? text.c_str() : "", check.file, check.line,
                     asciiFunction ? function.c_str() : "");
  } catch (const TestFailure& failure) {
    message = asciiText ? UTF16String() : tessil::utility::UTF8ToUTF16Lenient(text);
    message.append(failure.Message());
    if (!asciiFunction) message.append(tessil::utility::UTF8ToUTF16Lenient(function));
  }
}

std::atomic<LateFailureHandler> lateFailureHandler{nullptr};

// Set by the host before a run: how a death check runs where no child can be forked, and in the
// child of one death check, which one it runs and how.
DeathCheckRunner deathCheckRunner = nullptr;
DeathCheckSite deathCheckToRun;
DeathStatementRunner deathStatementRunner = nullptr;

// Returns an exit status in decimal; one that reads as negative is a Windows exception code,
// shown as Windows shows it, 0xC0000005.
std::string ExitStatusText(int code) {
  if (code >= 0) return std::to_string(code);
  std::string text = "0x";
  const auto bits = static_cast<unsigned int>(code);
  for (int shift = 28; shift >= 0; shift -= 4) text += "0123456789ABCDEF"[(bits >> shift) & 0xF];
  return text;
}

// Returns where the death check that the running execution meets now stands, and counts it.
DeathCheckSite SiteOf(CaseExecution& running) {
  DeathCheckSite site;
  site.caseName = running.CaseName();
  site.subcase = running.SubcasePath();
  site.index = running.CountDeathCheck(site.subcase);
  return site;
}

// Tells the host of a failure of a case's body that its case did not see: made on another
// thread while the case does not run. A check's still throws, into the thread's own code.
void ReportLate(const CheckInfo& check, const CaseEntry& origin) {
  Scratch& scratch = ScratchTexts();
  LateFailure late;
  late.caseName = CaseExecution::NameOf(origin);
  late.expectation = check.kind == FailureKind::kExpectation;
  SetFailureMessage(scratch.text, late.caseName, check, late.message);
  AppendNotes(late.message);
  const LateFailureHandler handler = lateFailureHandler.load();
  if (handler != nullptr) handler(late);
  if (!late.expectation) throw TestFailure(late.message);
}

// Fails the check with the text in ScratchTexts().text.
void Report(const CheckInfo& check) {
  if (check.origin != nullptr && !CaseExecution::RunsHere()) {
    const auto& origin = *static_cast<const CaseEntry*>(check.origin);
    if (!CaseExecution::Runs(origin)) {
      ReportLate(check, origin);
      return;
    }
  }
  Scratch& scratch = ScratchTexts();
  SetFunctionText(check, scratch.function);
  CaseExecution* running = CaseExecution::Current();
  const bool record = check.kind == FailureKind::kExpectation && running != nullptr;
  if (!record && Notes().empty() && IsPlainAscii(scratch.text) && IsPlainAscii(scratch.function)) {
    ThrowTestFailure(scratch.text.c_str(), check.file, check.line, scratch.function.c_str());
  }
  SetFailureMessage(scratch.text, scratch.function, check, scratch.message);
  AppendNotes(scratch.message);
  if (!record) throw TestFailure(scratch.message);
  running->Record(scratch.message);
}

std::string Quoted(std::string_view text) { return ValueText(text); }

// Sets the failure's text to the check's text and both values, "a == b (4 vs 5", and returns it
// for the rest.
std::string& SetComparedText(const CheckInfo& check, PrintFunction printA, const void* a,
                             PrintFunction printB, const void* b) {
  std::string& text = ScratchTexts().text;
  text.assign(check.text);
  text += " (";
  text += PrintedText(printA, a);
  text += " vs ";
  text += PrintedText(printB, b);
  return text;
}

}  // namespace

UTF16String FailureMessage(const std::string& text, const char* file, int line,
                           const std::string& function) {
  const CheckInfo site{file, nullptr, "", line, FailureKind::kCheck, false, nullptr};
  UTF16String message;
  SetFailureMessage(text, function, site, message);
  return message;
}

void ReportFailure(const CheckInfo& check) {
  ScratchTexts().text.assign(check.text);
  Report(check);
}

void FailCheck(const char* text, const char* file, int line, const char* function, bool inCaseBody,
               const void* origin) {
  const CheckInfo check{
      file, inCaseBody ? nullptr : function, text, line, FailureKind::kCheck, inCaseBody, origin};
  ReportFailure(check);
  // A check's failure always throws; this keeps the promise should that ever change.
  ThrowTestFailure(text, file, line, function);
}

void ReportComparison(const CheckInfo& check, PrintFunction printA, const void* a,
                      PrintFunction printB, const void* b) {
  SetComparedText(check, printA, a, printB, b) += ')';
  Report(check);
}

void ReportTextComparison(const CheckInfo& check, PrintFunction printA, const void* a,
                          PrintFunction printB, const void* b, std::string_view textA,
                          std::string_view textB) {
  std::string& text = SetComparedText(check, printA, a, printB, b);
  text += ')';
  constexpr std::size_t kLine = 64;
  constexpr std::size_t kContext = 16;
  const bool long_ = textA.size() > kLine || textB.size() > kLine ||
                     textA.find('\n') != std::string_view::npos ||
                     textB.find('\n') != std::string_view::npos;
  if (long_) {
    std::size_t index = 0;
    while (index < textA.size() && index < textB.size() && textA[index] == textB[index]) ++index;
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < index; ++i) {
      if (textA[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    }
    // The context starts at a byte that begins a UTF-8 character.
    std::size_t from = index > kContext ? index - kContext : 0;
    while (from > 0 && (static_cast<unsigned char>(textA[from]) & 0xC0) == 0x80) --from;
    const auto around = [&](std::string_view whole) {
      std::string_view part = whole.substr(from, index - from + kContext);
      std::size_t end = part.size();
      while (end < whole.size() - from && end > 0 &&
             (static_cast<unsigned char>(whole[from + end]) & 0xC0) == 0x80) {
        --end;
      }
      part = part.substr(0, end);
      std::string shown = from > 0 ? "..." : "";
      shown += Quoted(part);
      if (from + part.size() < whole.size()) shown += "...";
      return shown;
    };
    text += ", first difference at index ";
    text += std::to_string(index);
    text += " (line ";
    text += std::to_string(line);
    text += ", column ";
    text += std::to_string(index - lineStart + 1);
    text += "): ";
    text += around(textA);
    text += " vs ";
    text += around(textB);
  }
  Report(check);
}

void CompareThrownText(const CheckInfo& check, const ExceptionDescription& thrown,
                       std::string_view text) {
  const bool hasText = thrown.kind == ErrorKind::kTestFailure ||
                       thrown.kind == ErrorKind::kException ||
                       thrown.kind == ErrorKind::kStandardException;
  if (hasText && thrown.what == text) return;
  ReportThrown(check, thrown);
}

void CheckDeath(const CheckInfo& check, void (*run)(void*), void* statement, const char* pattern) {
  CaseExecution* running = CaseExecution::Current();
  if (deathStatementRunner != nullptr) {
    // The child of one death check runs that check's statement and no other.
    if (running != nullptr) {
      const DeathCheckSite site = SiteOf(*running);
      if (site.caseName == deathCheckToRun.caseName && site.subcase == deathCheckToRun.subcase &&
          site.index == deathCheckToRun.index) {
        deathStatementRunner(run, statement);
      }
    }
    return;
  }
  tessil::system::ChildEnd end = tessil::system::RunInChild(run, statement);
  if (!end.ran && running != nullptr && deathCheckRunner != nullptr) {
    end = deathCheckRunner(SiteOf(*running));
  }
  std::string& text = ScratchTexts().text;
  text.assign(check.text);
  if (!end.ran) {
    text += end.errors.empty() ? " (no child process could run it here)" : " (" + end.errors + ")";
    Report(check);
    return;
  }
  const std::string how = end.signaled ? "killed by " + tessil::system::SignalName(end.code)
                                       : "exit status " + ExitStatusText(end.code);
  if (!end.signaled && end.code == 0) {
    text += " (it did not die: " + how + ", standard error " + Quoted(end.errors) + ")";
    Report(check);
    return;
  }
  bool matches = false;
  try {
    matches = std::regex_search(end.errors, std::regex(pattern != nullptr ? pattern : ""));
  } catch (const std::regex_error&) {
    text += " (the pattern is not a valid regular expression)";
    Report(check);
    return;
  }
  if (!matches) {
    text +=
        " (it died, " + how + ", but its standard error " + Quoted(end.errors) + " does not match)";
    Report(check);
  }
}

void PushNote(const Note& note) { Notes().push_back(note); }

void PopNote() { Notes().pop_back(); }

void ReportNear(const CheckInfo& check, PrintFunction print, const void* a, const void* b,
                const void* difference, const void* tolerance) {
  std::string& text = SetComparedText(check, print, a, print, b);
  text += ", difference ";
  text += PrintedText(print, difference);
  text += ", tolerance ";
  text += PrintedText(print, tolerance);
  text += ')';
  Report(check);
}

void ReportNotThrown(const CheckInfo& check) {
  std::string& text = ScratchTexts().text;
  text.assign(check.text);
  text += " (nothing was thrown)";
  Report(check);
}

void ReportThrown(const CheckInfo& check, const ExceptionDescription& thrown) {
  std::string& text = ScratchTexts().text;
  text.assign(check.text);
  text += " (it threw ";
  text += thrown.type.empty() ? "an exception of unknown type" : thrown.type;
  // TestError's text is its type's name once more.
  if (!thrown.what.empty() && thrown.kind != ErrorKind::kTestError) {
    text += ": ";
    text += Quoted(thrown.what);
  }
  text += ')';
  Report(check);
}

}  // namespace detail

void SetLateFailureHandler(LateFailureHandler handler) {
  detail::lateFailureHandler.store(handler);
}

void SetDeathCheckRunner(DeathCheckRunner runner) { detail::deathCheckRunner = runner; }

void SetDeathCheckToRun(const DeathCheckSite& site, DeathStatementRunner run) {
  detail::deathCheckToRun = site;
  detail::deathStatementRunner = run;
}

}  // namespace Vorn
