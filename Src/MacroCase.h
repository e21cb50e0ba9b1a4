// The tree node of a macro-defined test case.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "Vorn/Test.h"
#include "Vorn/TestMacros.h"
#include "Vorn/TestTags.h"

namespace Vorn {
namespace detail {

class SubcaseRuns;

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

  // Runs the body once; lets out what the case fails with.
  void RunBody(TestContext& context, SubcaseRuns& subcases);

  const CaseEntry* entry_;
  const void* row_;
};

// Hears of the leaves of a case with subcases while it runs, so that each leaf is a case of its
// own in the run's events. The runner sets it around Execute.
class LeafEvents {
 public:
  virtual ~LeafEvents() = default;

  // The leaf path (UTF-8, "outer/inner") ended after ticks, with what it let out (the failure
  // of its run, a skip; null when it passed), and another run of the body follows.
  virtual void LeafEnds(const std::string& path, std::uint64_t ticks,
                        const std::exception_ptr& caught) = 0;
  // The last leaf ended, as LeafEnds tells; the runner ends it with the case. When the run's
  // end is an exception that stops the run, caught is that exception, and Execute lets it out.
  virtual void LastLeaf(const std::string& path, std::uint64_t ticks,
                        const std::exception_ptr& caught) = 0;

  // Returns the events of the case running now, or null.
  static LeafEvents* Current();
  // Makes events those of the case running now; null for none.
  static void SetCurrent(LeafEvents* events);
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
