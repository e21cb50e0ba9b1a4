// The running execution of a macro-defined test case.
#include "CaseExecution.h"

#include <utility>

#include "Subcases.h"
#include "Vorn/TestNames.h"

namespace Vorn {
namespace detail {
namespace {
CaseExecution* current = nullptr;
}  // namespace

CaseExecution::CaseExecution(const CaseEntry& entry, SubcaseRuns* subcases)
    : entry_(&entry), subcases_(subcases), previous_(current) {
  current = this;
}

CaseExecution::~CaseExecution() { current = previous_; }

CaseExecution* CaseExecution::Current() { return current; }

std::string CaseExecution::QualifiedName() const {
  return Named(subcases_ != nullptr ? subcases_->CurrentPath() : std::string());
}

std::string CaseExecution::LeafName() const {
  return Named(subcases_ != nullptr ? subcases_->LeafPath() : std::string());
}

std::string CaseExecution::Named(const std::string& subcase) const {
  std::string name = TestNames::RootName();
  name += '.';
  name += entry_->path;
  name += '.';
  name += entry_->name;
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
