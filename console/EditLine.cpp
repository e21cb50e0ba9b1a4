// Line editing, history and Tab completion through libedit, loaded when a person is at a terminal.
#include <dlfcn.h>
#include <histedit.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include <ConsolePlatform/Interrupt.h>

#include "Completion.h"
#include "EscapedText.h"
#include "LineEditor.h"

namespace vorn_console {
namespace {

// libedit's functions the editor calls. The library is loaded the first time a session reads
// lines at a terminal, not when the console starts: a run from a script or a CI job never maps
// it, nor the libraries it needs.
struct LibEdit {
  decltype(&::el_init) el_init;
  decltype(&::el_end) el_end;
  decltype(&::el_reset) el_reset;
  decltype(&::el_gets) el_gets;
  decltype(&::el_set) el_set;
  decltype(&::el_wset) el_wset;
  decltype(&::el_get) el_get;
  decltype(&::el_source) el_source;
  decltype(&::el_resize) el_resize;
  decltype(&::el_line) el_line;
  decltype(&::el_insertstr) el_insertstr;
  decltype(&::el_deletestr) el_deletestr;
  decltype(&::history_init) history_init;
  decltype(&::history_end) history_end;
  decltype(&::history) history;
};

// Fills function with the library's symbol of that name; false when the library lacks it.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Returns libedit's functions, loading the library once; null when it cannot be loaded, and then
// lines are read as they come.
const LibEdit* LoadLibEdit() {
  static const LibEdit* const loaded = []() -> const LibEdit* {
    void* library = dlopen(VORN_LIBEDIT_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static LibEdit functions;
#define VORN_RESOLVE(name) Resolve(library, #name, functions.name)
    const bool complete =
        VORN_RESOLVE(el_init) && VORN_RESOLVE(el_end) && VORN_RESOLVE(el_reset) &&
        VORN_RESOLVE(el_gets) && VORN_RESOLVE(el_set) && VORN_RESOLVE(el_wset) &&
        VORN_RESOLVE(el_get) && VORN_RESOLVE(el_source) && VORN_RESOLVE(el_resize) &&
        VORN_RESOLVE(el_line) && VORN_RESOLVE(el_insertstr) && VORN_RESOLVE(el_deletestr) &&
        VORN_RESOLVE(history_init) && VORN_RESOLVE(history_end) && VORN_RESOLVE(history);
#undef VORN_RESOLVE
    // The library stays loaded for the rest of the process: the editor's callbacks run inside it.
    return complete ? &functions : nullptr;
  }();
  return loaded;
}

// The functions of the library loaded, for the editor and its callbacks; set before any editor
// is made.
const LibEdit* libedit = nullptr;

constexpr int kHistorySize = 1000;

// The stand-in of a byte 0x80 to 0xFF that belongs to no character: U+F700 plus the byte, a
// character of the private use area.
constexpr wchar_t kStandInBase = 0xF700;

// libedit decodes what is typed and encodes what it shows through the character type of the
// calling thread's locale. Lines are UTF-8, and the process's own locale, which test code may
// rely on, stays as it is: the editor switches the thread to a UTF-8 locale while it works.
class Utf8Locale {
 public:
  Utf8Locale() {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", ""}) {
      locale_ = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
      if (locale_ != static_cast<locale_t>(nullptr)) break;
    }
  }
  ~Utf8Locale() {
    if (locale_ != static_cast<locale_t>(nullptr)) freelocale(locale_);
  }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

  locale_t Get() const { return locale_; }

 private:
  locale_t locale_ = static_cast<locale_t>(nullptr);
};

// Makes the thread use the locale while it lives.
class LocaleScope {
 public:
  explicit LocaleScope(const Utf8Locale& locale)
      : previous_(locale.Get() != static_cast<locale_t>(nullptr) ? uselocale(locale.Get())
                                                                 : static_cast<locale_t>(nullptr)) {
  }
  ~LocaleScope() {
    if (previous_ != static_cast<locale_t>(nullptr)) uselocale(previous_);
  }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

 private:
  locale_t previous_;
};

// The number of characters in UTF-8 text: every byte that does not continue a character.
int CharacterCount(std::string_view text) {
  int count = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

class EditLineEditing : public LineEditor::Editing {
 public:
  explicit EditLineEditing(const LineEditor::Settings& settings)
      : prompt_(settings.prompt),
        historyFile_(settings.historyFile),
        completion_(settings.completion) {
    LocaleScope scope(locale_);
    history_ = libedit->history_init();
    HistEvent event;
    libedit->history(history_, &event, H_SETSIZE, kHistorySize);
    libedit->history(history_, &event, H_SETUNIQUE, 1);
    if (!historyFile_.empty()) libedit->history(history_, &event, H_LOAD, historyFile_.c_str());

    editLine_ = libedit->el_init("vorn-console", stdin, stderr, stderr);
    libedit->el_set(editLine_, EL_CLIENTDATA, this);
    libedit->el_set(editLine_, EL_EDITOR, "emacs");
    libedit->el_set(editLine_, EL_PROMPT, &EditLineEditing::Prompt);
    libedit->el_set(editLine_, EL_HIST, libedit->history, history_);
    libedit->el_set(editLine_, EL_GETCFN, &EditLineEditing::ReadCharacter);
    // The narrow el_set copies the name and the help text of a function and never frees them;
    // the wide one keeps the pointers, to texts that live as long as the program.
    libedit->el_wset(editLine_, EL_ADDFN, L"vorn-complete", L"Completes a command or a test path",
                     &EditLineEditing::Complete);
    libedit->el_set(editLine_, EL_BIND, "^I", "vorn-complete", nullptr);
    // The person's own ~/.editrc comes last and may change any of it.
    libedit->el_source(editLine_, nullptr);
  }

  ~EditLineEditing() override {
    LocaleScope scope(locale_);
    libedit->el_end(editLine_);
    libedit->history_end(history_);
  }

  EditLineEditing(const EditLineEditing&) = delete;
  EditLineEditing& operator=(const EditLineEditing&) = delete;

  LineEditor::Outcome ReadLine(std::string& line) override {
    LocaleScope scope(locale_);
    platform::InterruptCatcher catcher;
    // The terminal may have been resized while a command ran.
    libedit->el_resize(editLine_);
    // libedit shows the prompt before it puts the terminal in its own mode; a key typed in
    // between would be echoed, and Ctrl-D taken, by the terminal itself.
    libedit->el_set(editLine_, EL_PREP_TERM, 1);
    // Each line decodes afresh; a line with stand-ins in it was made with bytes that are no
    // UTF-8.
    state_ = std::mbstate_t{};
    held_.clear();
    pending_.clear();
    standIns_ = false;
    int count = 0;
    const char* text = libedit->el_gets(editLine_, &count);
    if (text == nullptr) {
      if (count < 0 && catcher.Interrupted()) {
        libedit->el_reset(editLine_);
        std::fputs("\n", stderr);
        return LineEditor::Outcome::kAbandoned;
      }
      std::fputs("\n", stderr);
      return LineEditor::Outcome::kEnd;
    }
    line.assign(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    Remember(line);
    if (standIns_) line = WithBytes(line);
    return LineEditor::Outcome::kLine;
  }

 private:
  static const char* Prompt(EditLine* editLine) { return Self(editLine).prompt_.c_str(); }

  // Reads one character of UTF-8 from standard input. Ctrl-C may come before libedit has the
  // terminal in its own mode and waits: its read then never sees the signal, this one does.
  static int ReadCharacter(EditLine* editLine, wchar_t* character) {
    return Self(editLine).NextCharacter(character);
  }

  int NextCharacter(wchar_t* character) {
    while (pending_.empty()) {
      char byte;
      const long got = platform::ReadInterruptibly(0, &byte, 1);
      if (got <= 0) {
        // The bytes of a character cut short by the end are no character.
        if (held_.empty()) return static_cast<int>(got);
        HoldNoMore();
        continue;
      }
      Decode(byte);
    }
    *character = pending_.front();
    pending_.erase(pending_.begin());
    return 1;
  }

  // Decodes the next byte. A byte that belongs to no character is kept in the line as a stand-in
  // of its own, so that the line the person sees and edits still holds it, and the console gets
  // it back as the byte it is (ByteOfStandIn) and reports the line as not UTF-8.
  void Decode(char byte) {
    wchar_t decoded = 0;
    const std::size_t used = std::mbrtowc(&decoded, &byte, 1, &state_);
    if (used == static_cast<std::size_t>(-2)) {
      held_ += byte;
      return;
    }
    if (used == static_cast<std::size_t>(-1)) {
      if (held_.empty()) {
        state_ = std::mbstate_t{};
        pending_.push_back(StandIn(byte));
        return;
      }
      // The bytes held are no character; this byte may begin one of its own.
      HoldNoMore();
      Decode(byte);
      return;
    }
    held_.clear();
    pending_.push_back(used == 0 ? L'\0' : decoded);
  }

  // Gives up the bytes held for a character, each one a stand-in.
  void HoldNoMore() {
    for (const char held : held_) pending_.push_back(StandIn(held));
    held_.clear();
    state_ = std::mbstate_t{};
  }

  wchar_t StandIn(char byte) {
    standIns_ = true;
    return static_cast<wchar_t>(kStandInBase + static_cast<unsigned char>(byte));
  }

  // Puts back the bytes that stand-ins in the UTF-8 line stand for.
  static std::string WithBytes(const std::string& line) {
    std::string bytes;
    for (std::size_t at = 0; at < line.size(); ++at) {
      // The stand-ins U+F780 to U+F7FF are EF 9E 80 to EF 9F BF in UTF-8.
      const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(line[at + i]); };
      if (at + 2 < line.size() && byte(0) == 0xEF && (byte(1) == 0x9E || byte(1) == 0x9F) &&
          (byte(2) & 0xC0) == 0x80) {
        bytes += static_cast<char>(((byte(1) & 0x01) << 6) | (byte(2) & 0x3F) | 0x80);
        at += 2;
      } else {
        bytes += line[at];
      }
    }
    return bytes;
  }

  static unsigned char Complete(EditLine* editLine, int) { return Self(editLine).CompleteLine(); }

  static EditLineEditing& Self(EditLine* editLine) {
    void* self = nullptr;
    libedit->el_get(editLine, EL_CLIENTDATA, &self);
    return *static_cast<EditLineEditing*>(self);
  }

  unsigned char CompleteLine() {
    if (completion_ == nullptr) return CC_REFRESH_BEEP;
    const LineInfo* info = libedit->el_line(editLine_);
    const std::string before(info->buffer, static_cast<std::size_t>(info->cursor - info->buffer));
    const CompletionResult result = completion_->Complete(before);
    if (result.matches.empty()) return CC_REFRESH_BEEP;
    const std::string_view word = std::string_view(before).substr(result.wordBegin);
    if (result.replacement != word) {
      libedit->el_deletestr(editLine_, CharacterCount(word));
      if (libedit->el_insertstr(editLine_, result.replacement.c_str()) != 0) return CC_REFRESH_BEEP;
      return CC_REFRESH;
    }
    if (result.matches.size() == 1) return CC_REFRESH;
    ShowMatches(result.matches);
    return CC_REDISPLAY;
  }

  // Lists the matches below the line in columns, as a shell does.
  void ShowMatches(const std::vector<std::string>& matches) {
    std::vector<std::string> shown;
    std::size_t widest = 0;
    for (const std::string& match : matches) {
      shown.push_back(EscapedText(match));
      widest =
          std::max<std::size_t>(widest, static_cast<std::size_t>(CharacterCount(shown.back())));
    }
    int columns = 0;
    if (libedit->el_get(editLine_, EL_GETTC, "co", &columns) != 0 || columns <= 0) columns = 80;
    const std::size_t perLine =
        std::max<std::size_t>(1, static_cast<std::size_t>(columns) / (widest + 2));
    std::string text = "\n";
    for (std::size_t i = 0; i < shown.size(); ++i) {
      text += shown[i];
      const bool lineEnds = (i + 1) % perLine == 0 || i + 1 == shown.size();
      if (lineEnds) {
        text += '\n';
      } else {
        text.append(widest + 2 - static_cast<std::size_t>(CharacterCount(shown[i])), ' ');
      }
    }
    std::fputs(text.c_str(), stderr);
  }

  // Keeps a line that is not blank in the history, and writes the history file at once, so that
  // a test that ends the process does not lose it.
  void Remember(const std::string& line) {
    if (line.find_first_not_of(" \t\r\n\v\f") == std::string::npos) return;
    HistEvent event;
    libedit->history(history_, &event, H_ENTER, line.c_str());
    if (historyFile_.empty() || historyFailed_) return;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::u8path(historyFile_).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (libedit->history(history_, &event, H_SAVE, historyFile_.c_str()) < 0) {
      historyFailed_ = true;
      std::cerr << "vorn-console: cannot write the history file " << EscapedText(historyFile_)
                << std::endl;
    }
  }

  Utf8Locale locale_;
  std::string prompt_;
  std::string historyFile_;
  const Completion* completion_;
  History* history_ = nullptr;
  EditLine* editLine_ = nullptr;
  bool historyFailed_ = false;
  // The decoding of what is typed: the state and bytes of a character begun, the characters
  // decoded and not yet taken, and whether a byte of no character was met on this line.
  std::mbstate_t state_{};
  std::string held_;
  std::vector<wchar_t> pending_;
  bool standIns_ = false;
};

}  // namespace

std::unique_ptr<LineEditor::Editing> MakeLineEditing(const LineEditor::Settings& settings) {
  libedit = LoadLibEdit();
  if (libedit == nullptr) return nullptr;
  return std::make_unique<EditLineEditing>(settings);
}

}  // namespace vorn_console
