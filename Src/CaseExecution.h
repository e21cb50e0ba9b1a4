// The running execution of a macro-defined test case: its entry and its recorded expectations.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <tessil/UTF16String.h>

#include "Vorn/TestMacros.h"

namespace Vorn {
namespace detail {

class SubcaseRuns;

// One execution of a case's body, made on the stack around it. While it exists it is the current
// execution, which failed expectations are recorded into and whose case a failure message names;
// the one it replaced is current again when it ends. Executions run on one thread at a time.
class CaseExecution {
 public:
  // With subcases, the runs of the body's subcases, which outlive the execution.
  explicit CaseExecution(const CaseEntry& entry, SubcaseRuns* subcases = nullptr);
  CaseExecution(const CaseExecution&) = delete;
  CaseExecution& operator=(const CaseExecution&) = delete;
  ~CaseExecution();

  // Returns the current execution, or null when no macro-defined case is running.
  static CaseExecution* Current();
  // Tells whether the current execution is one of the case or cases origin describes (a table's
  // rows and a typed case's types count as one); safe to ask from any thread.
  static bool Runs(const CaseEntry& origin);
  // Tells whether an execution is current on the calling thread.
  static bool RunsHere();
  // Returns the qualified name of the case of entry, UTF-8; a table's entry names its suite.
  static std::string NameOf(const CaseEntry& entry);

  // Returns the case's qualified name as UTF-8: the root's name, ".", the path, ".", the name;
  // inside a subcase followed by "/" and the subcase's path, "root.S.c/outer/inner".
  std::string QualifiedName() const;
  // Returns the qualified name with the path of the deepest subcase this run entered.
  std::string LeafName() const;

  // Returns the case's qualified name without a subcase path.
  std::string CaseName() const { return NameOf(*entry_); }
  // Returns the path of the subcases this run is inside, "outer/inner"; empty outside them.
  std::string SubcasePath() const;

  SubcaseRuns* Subcases() const { return subcases_; }

  // Returns how many death checks this run met before inside the subcase path, and counts one
  // more.
  std::size_t CountDeathCheck(const std::string& subcase);

  // Records the message of a failed expectation.
  void Record(UTF16String message);

  const std::vector<UTF16String>& Recorded() const { return recorded_; }

  // Returns the recorded messages one per line, then last when it is not null.
  UTF16String RecordedThen(const UTF16String* last) const;

 private:
  std::string Named(const std::string& subcase) const;

  const CaseEntry* entry_;
  SubcaseRuns* subcases_;
  CaseExecution* previous_;
  std::vector<UTF16String> recorded_;
  // The death checks met per subcase path.
  std::vector<std::pair<std::string, std::size_t>> deathChecks_;
};

// Returns the failure message ThrowTestFailure makes of text and function, read as UTF-8.
UTF16String FailureMessage(const std::string& text, const char* file, int line,
                           const std::string& function);

}  // namespace detail
}  // namespace Vorn
