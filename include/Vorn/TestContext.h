// The state of one listing or run request.
#pragma once

#include <set>
#include <vector>

#include <tessil/UTF16Stream.h>
#include <tessil/UTF16String.h>

#include "Vorn/Export.h"

namespace Vorn {

class TestCaseBase;
class TestDriver;
class TestFilter;

namespace detail {
class InternalAccess;
}  // namespace detail

// The state of the current request: its output stream, its selection of paths, the terminated
// and verbose flags, and the qualified names of the cases that passed and failed. The one context
// belongs to the driver, which builds and destroys it; test bodies receive it and reach the
// request's stream through it. The stream and the filter are not owned: each stays as last set,
// also after a request ends.
class TestContext {
 public:
  TestContext(const TestContext&) = delete;
  TestContext& operator=(const TestContext&) = delete;

  // Makes stream the destination of everything the next request writes. Throws
  // std::logic_error, changing nothing, while a request is in progress: the request in progress
  // keeps the stream it started with.
  VORNUNITTESTING_API void SetTraceOut(tessil::UTF16OutputStream& stream);
  // Returns the stream last given to SetTraceOut.
  VORNUNITTESTING_API tessil::UTF16OutputStream& TraceOut() const;

 private:
  friend class TestDriver;
  friend class detail::InternalAccess;

  TestContext();
  ~TestContext();

  // Adds path to the selection, with "root." put in front unless it begins with "root".
  void Select(const UTF16String& path);
  // Makes the request select the cases of exactly these qualified names instead of paths; the
  // filter then takes no part.
  void SelectCases(const std::vector<UTF16String>& qualifiedNames);
  // Tells whether a selection path is a prefix of qualifiedName, folding only A to Z, or, for a
  // request of listed cases, whether qualifiedName is one of them.
  bool IsSelected(const UTF16String& qualifiedName) const;

  // Makes filter narrow the selection of every later request; null for none.
  void SetFilter(TestFilter* filter) { filter_ = filter; }
  TestFilter* Filter() const { return filter_; }
  // Tells the filter, if one is set, that a walk over the selection begins.
  void StartFilter() const;
  // Tells whether the request takes testCase, named qualifiedName: the selection selects it, it
  // is not a disabled case unless disabled cases are included, and the filter accepts it; a case
  // of a request of listed cases is taken when it is listed.
  bool Takes(const TestCaseBase& testCase, const UTF16String& qualifiedName) const;

  // Makes later requests take disabled cases too, or not; Reset leaves it.
  void SetIncludeDisabled(bool include) { includeDisabled_ = include; }
  bool IncludeDisabled() const { return includeDisabled_; }
  // Makes an error fail its case without ending later runs, or end them again; Reset leaves it.
  void SetKeepGoing(bool keepGoing) { keepGoing_ = keepGoing; }
  bool KeepGoing() const { return keepGoing_; }

  // Raises the terminated flag; only Reset lowers it.
  void SetTerminated();
  bool Terminated() const;
  void SetVerbose(bool verbose);
  bool Verbose() const;

  // Records the qualified name of a case that passed.
  void RecordPass(const UTF16String& qualifiedName);
  // Records the qualified name of a case that failed.
  void RecordFailure(const UTF16String& qualifiedName);
  // Records the qualified name of a case that was skipped: neither passed nor failed.
  void RecordSkip(const UTF16String& qualifiedName);

  // Ends a request: both flags false, selection, listed cases and both lists empty; the stream
  // stays.
  void Reset();

  // Writes the summary of the request's results to the trace stream.
  void PrintSummary();

  bool FilterAccepts(const TestCaseBase& testCase, const UTF16String& qualifiedName) const;

  std::set<UTF16String> selection_;
  // The qualified names of a request of listed cases; listed_ tells that it is one.
  std::set<UTF16String> cases_;
  bool listed_ = false;
  tessil::UTF16OutputStream* traceOut_ = nullptr;
  TestFilter* filter_ = nullptr;
  bool terminated_ = false;
  bool verbose_ = false;
  bool includeDisabled_ = false;
  bool keepGoing_ = false;
  std::vector<UTF16String> passed_;
  std::vector<UTF16String> failed_;
  std::vector<UTF16String> skipped_;
};

}  // namespace Vorn
