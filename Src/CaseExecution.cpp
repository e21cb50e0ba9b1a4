// The running execution of a macro-defined test case.
#include "CaseExecution.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "Subcases.h"
#include "Vorn/TestNames.h"

namespace Vorn {
namespace detail {
namespace {
// Written by the thread that runs the tests; a failure on another thread reads them.
std::atomic<CaseExecution*> current{nullptr};
std::atomic<const CaseEntry*> runningEntry{nullptr};
// How many executions the calling thread is inside.
thread_local int executionsHere = 0;
}  // namespace

CaseExecution::CaseExecution(const CaseEntry& entry, SubcaseRuns* subcases)
    : entry_(&entry), subcases_(subcases), previous_(current.load()) {
  ++executionsHere;
  runningEntry.store(entry_);
  current.store(this);
}

CaseExecution::~CaseExecution() {
  current.store(previous_);
  runningEntry.store(previous_ != nullptr ? previous_->entry_ : nullptr);
  --executionsHere;
}

CaseExecution* CaseExecution::Current() { return current.load(); }

bool CaseExecution::Runs(const CaseEntry& origin) {
  // A row's entry is a copy of its table's, which keeps the place of the definition.
  const CaseEntry* running = runningEntry.load();
  return running != nullptr &&
         (running == &origin ||
          (running->line == origin.line && std::strcmp(running->file, origin.file) == 0));
}

bool CaseExecution::RunsHere() { return executionsHere != 0; }

std::string CaseExecution::NameOf(const CaseEntry& entry) {
  std::string name = TestNames::RootName();
  name += '.';
  name += entry.path;
  if (*entry.name != '\0') {
    name += '.';
    name += entry.name;
  }
  return name;
}

std::string CaseExecution::QualifiedName() const { return Named(SubcasePath()); }

std::string CaseExecution::SubcasePath() const {
  return subcases_ != nullptr ? subcases_->CurrentPath() : std::string();
}

std::size_t CaseExecution::CountDeathCheck(const std::string& subcase) {
  for (auto& counted : deathChecks_) {
    if (counted.first == subcase) return counted.second++;
  }
  deathChecks_.emplace_back(subcase, 1);
  return 0;
}

std::string CaseExecution::LeafName() const {
  return Named(subcases_ != nullptr ? subcases_->LeafPath() : std::string());
}

std::string CaseExecution::Named(const std::string& subcase) const {
  std::string name = NameOf(*entry_);
  if (!subcase.empty()) {
    name += '/';
    name += subcase;
  }
  return name;
}

void CaseExecution::Record(UTF16String message) { recorded_.push_back(std::move(message)); }

UTF16String CaseExecution::RecordedThen(const UTF16String* last) const {
  UTF16String text;
  for (const UTF16String& message : recorded_) {
    if (!text.empty()) text.push_back(u'\n');
    text.append(message);
  }
  if (last != nullptr) {
    if (!text.empty()) text.push_back(u'\n');
    text.append(*last);
  }
  return text;
}

}  // namespace detail
}  // namespace Vorn
