// A walk that finds the cases a context selects, without running them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "TestQualifier.h"
#include "Vorn/TestContext.h"
#include "Vorn/TestDriver.h"
#include "Vorn/TestListener.h"

namespace Vorn {

// Walks the whole tree and counts the cases the context selects, or collects the names of all of
// them (with their places in the source, when asked) or, given a case, of the selected cases met
// after it. Writes nothing and records nothing in
// the context. The context, and the case, are not owned and outlive the walk.
class SelectedCases : public TestQualifier {
 public:
  // Counts every selected case; with collect, also collects every selected case, in walk order,
  // and with locate also where each is defined.
  explicit SelectedCases(const TestContext& context, bool collect = false, bool locate = false);
  // Tells visitor of every selected case, in walk order, collecting nothing; with taken, also
  // appends to it whether each case met was taken.
  SelectedCases(const TestContext& context, SelectedCaseVisitor& visitor,
                std::vector<unsigned char>* taken = nullptr);
  // Collects the selected cases after the case last, in walk order.
  SelectedCases(const TestContext& context, const TestCaseBase& last);
  ~SelectedCases() override;

  bool Visit(TestCaseBase& testCase) override;

  // Returns how many selected cases were counted, or collected.
  std::size_t Count() const { return count_; }
  // Returns the collected names; empty when counting.
  std::vector<CaseName>& Names() { return names_; }
  // Returns the cases of the collected names, in the same order.
  std::vector<TestCaseBase*>& CollectedCases() { return collected_; }
  // Returns the collected cases with their places; empty unless locating.
  std::vector<CaseInfo>& Cases() { return cases_; }

 private:
  const TestContext* context_;
  const TestCaseBase* last_ = nullptr;
  SelectedCaseVisitor* visitor_ = nullptr;
  std::vector<unsigned char>* taken_ = nullptr;
  bool collecting_ = false;
  bool locating_ = false;
  std::size_t count_ = 0;
  std::vector<CaseName> names_;
  std::vector<TestCaseBase*> collected_;
  std::vector<CaseInfo> cases_;
};

}  // namespace Vorn
