// The table of a test module's macro-defined cases, and the suite trees built from it.
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "MacroCase.h"
#include "Vorn/TestMacros.h"
#include "Vorn/TestRegistry.h"
#include "Vorn/TestSuite.h"

namespace Vorn {
namespace detail {
namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Returns a suite's name from a segment of a path, read as UTF-8, so that the name as typed at
// the console selects it.
UTF16String SuiteName(std::string_view segment) {
  if (IsAscii(segment)) return tessil::utility::AsciiToUTF16(std::string(segment).c_str());
  return tessil::utility::UTF8ToUTF16Lenient(segment);
}

// Returns a new suite named by a segment of a path: an ASCII name as every narrow suite name is
// kept, any other one read as UTF-8.
std::unique_ptr<TestSuite> MakeSuite(std::string_view segment) {
  if (IsAscii(segment)) return std::make_unique<TestSuite>(std::string(segment));
  return std::make_unique<TestSuite>(tessil::utility::UTF8ToUTF16Lenient(segment));
}

// A case added to the table: its entry, and its row when it is a table's.
struct Case {
  const CaseEntry* entry;
  const void* row;
};

// A case of a table: a copy of the table's entry with the row's own name.
struct RowEntry {
  CaseEntry entry;
  std::string name;
};

std::string_view TopLevelOf(const char* path) {
  if (path == nullptr) return {};
  const std::string_view text(path);
  return text.substr(0, text.find('.'));
}

// Returns why the case is refused, or an empty text when it is not: for its path when withPath,
// and for its name.
std::string Refusal(const CaseEntry& entry, bool withPath) {
  std::string problem;
  const std::string_view path = entry.path != nullptr ? entry.path : "";
  const std::string_view name = entry.name;
  if (withPath && (path.empty() || path.front() == '.' || path.back() == '.' ||
                   path.find("..") != std::string_view::npos)) {
    problem = "its path \"" + std::string(path) +
              "\" has an empty segment (a leading, trailing or doubled dot)";
  } else if (name.empty()) {
    problem = "its name is empty";
  } else if (name.find('.') != std::string_view::npos) {
    problem = "its name holds a dot";
  } else {
    return problem;
  }
  return "the test case \"" + std::string(name) + "\" at " + (entry.file ? entry.file : "") + ":" +
         std::to_string(entry.line) + " is refused: " + problem;
}

// Orders cases by file name, then line; a stable sort keeps the order of definition after that.
bool DefinedBefore(const Case& caseA, const Case& caseB) {
  const CaseEntry* a = caseA.entry;
  const CaseEntry* b = caseB.entry;
  if (a->file != b->file) {
    const int order =
        std::strcmp(a->file != nullptr ? a->file : "", b->file != nullptr ? b->file : "");
    if (order != 0) return order < 0;
  }
  return a->line < b->line;
}

}  // namespace

struct CaseTable::Impl {
  std::vector<Case> cases;    // in the order added, and in order once prepared
  std::deque<RowEntry> rows;  // the entries of tables' rows, which the table owns
  std::unordered_set<std::string_view> topLevels;               // the top-level names registered
  std::unordered_map<TestFactory, std::string_view> factories;  // the top-level each one builds
  const CaseEntry* last = nullptr;
  std::string collision;  // two top-level suites with one factory, found while adding
  // Formed again by the first Build after an Add.
  bool prepared = false;
  std::string refusal;  // why the first refused case is refused
  std::unordered_map<std::string_view, std::vector<Case>> byTopLevel;  // in order

  void Prepare();
  void Add(const CaseEntry& entry, const void* row);
};

void CaseTable::Impl::Prepare() {
  if (prepared) return;
  // Each file's cases arrive in the order of their definition, one file after the other; when
  // the files arrived in the order of their names too, there is nothing to sort.
  if (!std::is_sorted(cases.begin(), cases.end(), &DefinedBefore)) {
    std::stable_sort(cases.begin(), cases.end(), &DefinedBefore);
  }
  refusal = collision;
  byTopLevel.clear();
  // Cases of one suite follow each other: the path is looked at when it changes.
  const char* lastPath = nullptr;
  std::string_view lastTopLevel;
  std::vector<Case>* group = nullptr;
  for (const Case& added : cases) {
    const CaseEntry* entry = added.entry;
    const bool newPath = group == nullptr || entry->path != lastPath;
    if (refusal.empty()) refusal = Refusal(*entry, newPath);
    if (newPath) {
      const std::string_view topLevel = TopLevelOf(entry->path);
      if (group == nullptr || topLevel != lastTopLevel) group = &byTopLevel[topLevel];
      lastPath = entry->path;
      lastTopLevel = topLevel;
    }
    group->push_back(added);
  }
  prepared = true;
}

CaseTable::~CaseTable() {
  if (impl_ == nullptr) return;
  // The module is being unloaded: its factories go with it.
  for (const auto& [factory, topLevel] : impl_->factories) {
    try {
      TestRegistry::UnregisterTest(tessil::utility::AsciiToUTF16(std::string(topLevel).c_str()),
                                   factory);
    } catch (...) {
      // Out of memory: this registration stays behind.
    }
  }
  delete impl_;
}

void CaseTable::Impl::Add(const CaseEntry& entry, const void* row) {
  cases.push_back(Case{&entry, row});
  prepared = false;
  // Most cases follow one of the same suite.
  const CaseEntry* previous = last;
  last = &entry;
  if (previous != nullptr && previous->factory == entry.factory &&
      (previous->path == entry.path || TopLevelOf(previous->path) == TopLevelOf(entry.path))) {
    return;
  }
  const std::string_view topLevel = TopLevelOf(entry.path);
  const auto [known, isNew] = factories.try_emplace(entry.factory, topLevel);
  if (!isNew && known->second != topLevel && collision.empty()) {
    collision = "the test case \"" + std::string(entry.name) + "\" at " +
                (entry.file != nullptr ? entry.file : "") + ":" + std::to_string(entry.line) +
                " is refused: the key of its top-level suite \"" + std::string(topLevel) +
                "\" is the key of \"" + std::string(known->second) +
                "\" too; spell one of the two paths differently";
  }
  if (topLevels.insert(topLevel).second) {
    TestRegistry::RegisterTest(SuiteName(topLevel), entry.factory);
  }
}

void CaseTable::Add(const CaseEntry& entry) {
  if (impl_ == nullptr) impl_ = new Impl;
  impl_->Add(entry, nullptr);
}

void CaseTable::AddRow(const CaseEntry& entry, std::string_view name, const void* row) {
  if (impl_ == nullptr) impl_ = new Impl;
  impl_->rows.push_back(RowEntry{entry, std::string(name)});
  RowEntry& added = impl_->rows.back();
  added.entry.name = added.name.c_str();
  impl_->Add(added.entry, row);
}

void CaseTable::AddTypes(const CaseEntry& entry, const char* spelledTypes, const void* rows,
                         std::size_t size, std::size_t count) {
  // The list's spelling split at the commas outside brackets: "std::map<int, long>" is one.
  std::vector<std::string> types(1);
  int depth = 0;
  for (const char* c = spelledTypes; *c != '\0'; ++c) {
    if (*c == '<' || *c == '(' || *c == '[') ++depth;
    if (*c == '>' || *c == ')' || *c == ']') --depth;
    if (*c == ',' && depth == 0) {
      types.emplace_back();
    } else if (*c != ' ' || (!types.back().empty() && c[1] != ',' && c[1] != '\0')) {
      types.back() += *c;
    }
  }
  for (std::size_t n = 0; n < count && n < types.size(); ++n) {
    AddRow(entry, std::string(entry.name) + "<" + types[n] + ">",
           static_cast<const char*>(rows) + n * size);
  }
}

Test* CaseTable::Build(TestFactory factory) {
  if (impl_ == nullptr) impl_ = new Impl;
  impl_->Prepare();
  if (!impl_->refusal.empty()) throw std::invalid_argument(impl_->refusal);
  const auto built = impl_->factories.find(factory);
  if (built == impl_->factories.end()) return nullptr;
  const std::string_view topLevel = built->second;
  auto top = MakeSuite(topLevel);
  const auto group = impl_->byTopLevel.find(topLevel);
  if (group == impl_->byTopLevel.end()) return top.release();
  // The suites below the top level, by their path: "Parser.Limits" for Limits.
  std::unordered_map<std::string_view, TestSuite*> suites;
  const char* lastPath = nullptr;
  TestSuite* lastSuite = nullptr;
  for (const Case& added : group->second) {
    const CaseEntry* entry = added.entry;
    if (entry->path != lastPath) {
      const std::string_view text(entry->path);
      TestSuite* suite = top.get();
      for (std::size_t dot = text.find('.'); dot != std::string_view::npos;) {
        const std::size_t next = text.find('.', dot + 1);
        auto [found, isNew] = suites.try_emplace(text.substr(0, next), nullptr);
        if (isNew) {
          const std::size_t end = next == std::string_view::npos ? text.size() : next;
          auto child = MakeSuite(text.substr(dot + 1, end - dot - 1));
          suite->AddTest(child.get());
          found->second = child.release();
        }
        suite = found->second;
        dot = next;
      }
      lastPath = entry->path;
      lastSuite = suite;
    }
    std::unique_ptr<MacroCase> testCase = MacroCase::Make(*entry, added.row);
    lastSuite->AddTest(testCase.get());
    testCase.release();
  }
  return top.release();
}

}  // namespace detail
}  // namespace Vorn
