// The log of one test case: its text and the record a run keeps under the case's qualified name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <tessil/UTF16String.h>

namespace Vorn {

// The lines written about one case, kept compactly: the heading ("Test: " and the qualified name)
// and the elapsed line are formed from the name and the tick count when the text is read; only
// the lines after them are kept as text. Each line ends with a bare newline. The name is not
// owned and outlives the text.
class TestLogText {
 public:
  explicit TestLogText(const UTF16String* name = nullptr) : name_(name) {}

  // Records the ticks the case's body took; from now on the elapsed line follows the heading.
  void SetElapsed(std::uint64_t ticks) {
    elapsed_ = ticks;
    timed_ = true;
  }

  // Appends a line after the elapsed line: the text, then a bare newline.
  void AppendLine(std::u16string_view text);
  // Appends a line of narrow text, one code unit per byte, then a bare newline.
  void AppendNarrowLine(const char* text);

  // Returns the ticks recorded by SetElapsed, 0 before.
  std::uint64_t Elapsed() const { return elapsed_; }
  // Returns the lines after the elapsed line, each ending with a bare newline.
  const UTF16String& Lines() const { return lines_; }

  // Returns the whole text written so far.
  UTF16String str() const;
  // Appends the whole text written so far to out.
  void AppendTo(UTF16String& out) const;
  // Makes out the whole text written so far, in out's own storage: only the units past out's
  // earlier end are filled before they are written, so a string reused from case to case is
  // written once.
  void WriteTo(UTF16String& out) const;

 private:
  // Writes the whole text into out from start on, which is at most out's size; out ends with it.
  void WriteAt(UTF16String& out, std::size_t start) const;

  const UTF16String* name_;
  std::uint64_t elapsed_ = 0;
  bool timed_ = false;
  UTF16String lines_;
};

struct ExceptionDescription;

// Appends to log the line a case's log gets for what its body threw: the failure's message,
// "class TestError!", the Vorn::Exception's text or "Unknown Error!"; nothing for kind kNone.
void AppendThrownLine(TestLogText& log, const ExceptionDescription& thrown);
// Appends the line of a case that skipped itself: "Skipped: " and the reason.
void AppendSkippedLine(TestLogText& log, const UTF16String& reason);

// The log of one case: its qualified name, the lines written about it and the tick reading at the
// start of its body. It stays where it was made, since its text refers to its name.
struct TestLog {
  explicit TestLog(const UTF16String& qualifiedName) : name(qualifiedName), log(&name) {}
  TestLog(const TestLog&) = delete;
  TestLog& operator=(const TestLog&) = delete;

  // Starts the log afresh under the same name: the earlier text and tick reading are gone.
  void Restart() {
    log = TestLogText(&name);
    startTicks = 0;
  }

  UTF16String name;
  TestLogText log;
  std::uint64_t startTicks = 0;
};

}  // namespace Vorn
