// The tree node of a macro-defined test case.
#pragma once

#include <memory>
#include <string>

#include "Vorn/Test.h"
#include "Vorn/TestMacros.h"
#include "Vorn/TestTags.h"

namespace Vorn {
namespace detail {

// A test case whose body is a macro's function: each execution calls it afresh, collects the
// expectations it records, and fails with them. Its tags are its entry's. The entry belongs to the
// test module, which outlives the tree.
class MacroCase : public TestCaseBase, public TestTags {
 public:
  // Returns a new case for the entry and the row its body gets, named by the entry's name read
  // as UTF-8.
  static std::unique_ptr<MacroCase> Make(const CaseEntry& entry, const void* row);

  ~MacroCase() override;

  // Runs the body; fails with the recorded expectations, then any failure of the body's own.
  void Execute(TestContext& context) override;

  // Tells whether testCase is a macro-defined case marked disabled.
  static bool IsDisabled(const TestCaseBase& testCase);

  // Returns the entry the case was made from: its file and line among others.
  const CaseEntry& Entry() const { return *entry_; }

  std::string_view Tags() const override;

 private:
  MacroCase(const CaseEntry& entry, const void* row, const StdConstString& asciiName);
  MacroCase(const CaseEntry& entry, const void* row, const UTF16String& name);

  const CaseEntry* entry_;
  const void* row_;
};

// What SkipCase throws: the case ends as skipped. The runner catches it before anything else.
class CaseSkipped {
 public:
  explicit CaseSkipped(const char* reason) : reason_(reason != nullptr ? reason : "") {}

  // Returns the reason, UTF-8 text.
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

}  // namespace detail
}  // namespace Vorn
