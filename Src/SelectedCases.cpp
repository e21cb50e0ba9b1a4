// Finding the selected cases without running them.
#include "SelectedCases.h"
#include "InternalAccess.h"
#include "MacroCase.h"
#include "Vorn/TestTags.h"

namespace Vorn {

namespace {
using Access = detail::InternalAccess;
}  // namespace

SelectedCases::SelectedCases(const TestContext& context, bool collect, bool locate)
    : context_(&context), collecting_(collect), locating_(locate) {}

SelectedCases::SelectedCases(const TestContext& context, SelectedCaseVisitor& visitor,
                             std::vector<unsigned char>* taken)
    : context_(&context), visitor_(&visitor), taken_(taken) {}

SelectedCases::SelectedCases(const TestContext& context, const TestCaseBase& last)
    : context_(&context), last_(&last) {}

SelectedCases::~SelectedCases() = default;

bool SelectedCases::Visit(TestCaseBase& testCase) {
  const UTF16String& name = testCase.Name();
  KeepQualifiedName(name);
  // Every case is asked about, also before the last one: a filter hears of the cases the path
  // selects in walk order, as in the run.
  const bool covered = Access::Takes(*context_, testCase, qualifiedName_);
  if (taken_ != nullptr) taken_->push_back(covered ? 1 : 0);
  if (last_ != nullptr && !collecting_) {
    collecting_ = &testCase == last_;
    return true;
  }
  if (covered) {
    ++count_;
    if (visitor_ != nullptr) {
      visitor_->Selected(qualifiedName_, name.size());
    } else if (locating_) {
      CaseInfo info;
      info.name = CaseName{qualifiedName_, name};
      info.tags = TestTags::Of(testCase);
      info.serial = TestTags::IsSerial(info.tags);
      if (const auto* macroCase = dynamic_cast<const detail::MacroCase*>(&testCase)) {
        info.file = macroCase->Entry().file;
        info.line = macroCase->Entry().line;
      }
      cases_.push_back(std::move(info));
    } else if (collecting_) {
      names_.push_back(CaseName{qualifiedName_, name});
      collected_.push_back(&testCase);
    }
  }
  return true;
}

}  // namespace Vorn
