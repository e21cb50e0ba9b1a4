// The visitor base that tracks the qualified path of the walk.
#pragma once

#include <cstddef>
#include <cstdint>

#include <tessil/UTF16String.h>

#include "Vorn/Test.h"

namespace Vorn {

// Keeps the dotted path of the suites entered so far ("root.A.B."), so that derived visitors can
// name every case they meet: the path followed by the case's name. Where the display path
// starts changes only with the path, so it is found on entering and on leaving a suite, not for
// every case.
class TestQualifier : public TestVisitor {
 public:
  ~TestQualifier() override;

  // Validates the suite and appends its name and the separator to the path; answers true.
  bool VisitEnter(TestSuite& suite) override;
  // Validates the suite and cuts its name and the separator off the path; answers true.
  bool VisitLeave(TestSuite& suite) override;

  // Returns the path without its first component and the separators right after it.
  UTF16String DisplayPath() const;

  // Returns where the display path starts within the path (TestNames::DisplayStart).
  std::size_t DisplayStart() const { return displayStart_; }

  // Returns the path of the suites entered so far.
  const UTF16String& Path() const { return path_; }

  // Returns how many times the path was changed: a visitor that keeps text formed from the path
  // forms it again only when this moved.
  std::uint64_t PathChanges() const { return pathChanges_; }

 protected:
  TestQualifier();

  // Returns the qualified name of a case met now: the path followed by the case's name.
  UTF16String QualifiedName(const TestCaseBase& testCase) const;
  // Makes the path the suite path of a case met outside a walk: its qualified name up to its own
  // name, which is nameLength units long.
  void SetPathOf(const UTF16String& qualifiedName, std::size_t nameLength);

  // Forms qualifiedName_ for a case named name met now. The name starts with the path, so while
  // the path stays only the name at its end is replaced.
  const UTF16String& KeepQualifiedName(const UTF16String& name) {
    if (qualifiedPath_ != pathChanges_) {
      qualifiedName_.assign(path_);
      qualifiedPath_ = pathChanges_;
    } else {
      // Cut back to the path, never grown: erase sets the length where resize takes a call.
      qualifiedName_.erase(path_.size());
    }
    return qualifiedName_.append(name);
  }

  UTF16String path_;
  // Reused from case to case, so that a walk allocates only what it keeps; and the path's change
  // count its start was formed at.
  UTF16String qualifiedName_;
  std::uint64_t qualifiedPath_ = UINT64_MAX;

 private:
  // Finds where the display path of the current path starts.
  void UpdateDisplayStart();

  std::size_t displayStart_ = 0;
  std::uint64_t pathChanges_ = 0;
};

}  // namespace Vorn
