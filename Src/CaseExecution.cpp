// The running execution of a macro-defined test case.
#include "CaseExecution.h"

#include <utility>

#include "Vorn/TestNames.h"

namespace Vorn {
namespace detail {
namespace {
CaseExecution* current = nullptr;
}  // namespace

CaseExecution::CaseExecution(const CaseEntry& entry) : entry_(&entry), previous_(current) {
  current = this;
}

CaseExecution::~CaseExecution() { current = previous_; }

CaseExecution* CaseExecution::Current() { return current; }

std::string CaseExecution::QualifiedName() const {
  std::string name = TestNames::RootName();
  name += '.';
  name += entry_->path;
  name += '.';
  name += entry_->name;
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
