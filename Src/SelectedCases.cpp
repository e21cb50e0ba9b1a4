// Finding the selected cases without running them.
#include "SelectedCases.h"
#include "InternalAccess.h"

namespace Vorn {

namespace {
using Access = detail::InternalAccess;
}  // namespace

SelectedCases::SelectedCases(const TestContext& context, bool collect)
    : context_(&context), collecting_(collect) {}

SelectedCases::SelectedCases(const TestContext& context, const TestCaseBase& last)
    : context_(&context), last_(&last) {}

SelectedCases::~SelectedCases() = default;

bool SelectedCases::Visit(TestCaseBase& testCase) {
  if (last_ != nullptr && !collecting_) {
    collecting_ = &testCase == last_;
    return true;
  }
  UTF16String name = testCase.Name();
  FormQualifiedName(name, qualifiedName_);
  if (Access::IsSelected(*context_, qualifiedName_)) {
    ++count_;
    if (collecting_) names_.push_back(CaseName{qualifiedName_, std::move(name)});
  }
  return true;
}

}  // namespace Vorn
