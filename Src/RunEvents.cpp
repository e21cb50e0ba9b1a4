// Sending a run's events to its listeners, each call guarded so that a listener cannot disturb
// the run.
#include "RunEvents.h"
#include "InternalAccess.h"

#include <algorithm>
#include <utility>

#include "MacroCase.h"
#include "RunOrder.h"
#include "SelectedCases.h"
#include "TestLog.h"
#include "Vorn/ExceptionDescription.h"
#include "Vorn/TestNames.h"

namespace Vorn {

namespace {
using Access = detail::InternalAccess;
}  // namespace
namespace {

// Sets checks to the failed checks that the lines of a failure's message name.
void ReadFailedChecks(const UTF16String& message, std::vector<FailedCheck>& checks) {
  checks.clear();
  constexpr std::u16string_view kFile = u"; file: ";
  constexpr std::u16string_view kLine = u"; line: ";
  constexpr std::u16string_view kFunction = u"; function: ";
  const std::u16string_view text(message.data(), message.size());
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t function = line.rfind(kFunction);
    if (function == std::u16string_view::npos) continue;
    const std::size_t number = line.rfind(kLine, function);
    if (number == std::u16string_view::npos) continue;
    const std::size_t file = line.rfind(kFile, number);
    if (file == std::u16string_view::npos) continue;
    FailedCheck check;
    bool negative = false;
    // Only digits count, and a minus only in first place; other characters are ignored. For "12"
    // the value goes from 1 to 1 * 10 + 2 = 12.
    for (std::size_t i = number + kLine.size(); i < function; ++i) {
      const char16_t c = line[i];
      if (c == u'-' && i == number + kLine.size()) {
        negative = true;
      } else if (c >= u'0' && c <= u'9') {
        check.line = check.line * 10 + (c - u'0');
      }
    }
    if (negative) check.line = -check.line;
    const std::u16string_view fileText =
        line.substr(file + kFile.size(), number - file - kFile.size());
    tessil::utility::AppendUTF16AsUTF8(fileText.data(), fileText.size(), check.file);
    check.text.assign(line.data(), file);
    checks.push_back(std::move(check));
  }
}

void CopyText(const std::string& from, std::string& to) {
  if (from.empty()) {
    to.clear();
  } else {
    to.assign(from);
  }
}

}  // namespace

// Keeps the addresses of its arguments, apart from the seed. RunStarts makes it as a local for the
// OnRunStart call, so a listener must not hold on to it afterwards.
RunStart::RunStart(const UTF16String& path, const UTF16String& selection, TestSuite& root,
                   const TestContext& context, const RunOrder* order,
                   std::optional<std::uint64_t> shuffleSeed)
    : path_(&path),
      selection_(&selection),
      root_(&root),
      context_(&context),
      order_(order),
      shuffleSeed_(shuffleSeed) {}

// The tree is walked at most once for the count: the first walk, here or in the two methods below,
// stores it for later calls.
std::size_t RunStart::SelectedCount() const {
  if (order_ != nullptr) return order_->names.size();
  if (!counted_) {
    SelectedCases walk(*context_);
    Access::StartFilter(*context_);
    root_->Accept(walk);
    selectedCount_ = walk.Count();
    counted_ = true;
  }
  return selectedCount_;
}

std::vector<CaseName> RunStart::SelectedCaseNames() const {
  if (order_ != nullptr) return order_->names;
  SelectedCases walk(*context_, true);
  Access::StartFilter(*context_);
  root_->Accept(walk);
  if (!counted_) {
    selectedCount_ = walk.Count();
    counted_ = true;
  }
  // Names returns a reference into the local walk, so the move hands the vector over instead of
  // copying it.
  return std::move(walk.Names());
}

void RunStart::VisitSelectedCases(SelectedCaseVisitor& visitor) const {
  if (order_ != nullptr) {
    for (const CaseName& name : order_->names)
      visitor.Selected(name.qualifiedName, name.name.size());
    return;
  }
  std::vector<unsigned char>* taken = nullptr;
  if (taken_ != nullptr) {
    // Stays false until the walk has returned. If the visitor throws halfway, Taken then gives
    // null rather than a list that covers part of the tree. Clearing the cases lets a second walk
    // replace the first one's answers instead of adding to them.
    taken_->whole = false;
    taken_->cases.clear();
    taken = &taken_->cases;
  }
  SelectedCases walk(*context_, visitor, taken);
  Access::StartFilter(*context_);
  root_->Accept(walk);
  if (taken_ != nullptr) taken_->whole = true;
  if (!counted_) {
    selectedCount_ = walk.Count();
    counted_ = true;
  }
}

RunEvents::RunEvents(const std::vector<TestListener*>& listeners, TestSuite& root,
                     TestContext& context, const RunOrder* order,
                     std::optional<std::uint64_t> shuffleSeed)
    : listeners_(listeners),
      root_(&root),
      context_(&context),
      order_(order),
      shuffleSeed_(shuffleSeed) {}

RunEvents::~RunEvents() = default;

// Calls each remaining listener in turn and queues what it throws; Send reports the queue
// afterwards, so that no listener is told of an error while this loop is still running.
template <typename Call>
void RunEvents::Deliver(const char* event, const Call& call) {
  for (TestListener*& listener : listeners_) {
    if (listener == nullptr) continue;
    try {
      call(*listener);
    } catch (...) {
      ListenerError error;
      error.listener = listener;
      error.event = event;
      ExceptionDescription thrown = DescribeCurrentException();
      error.errorType = std::move(thrown.type);
      error.errorWhat = std::move(thrown.what);
      // The loop variable is a reference, so this empties the slot in listeners_ itself. Emptying
      // it rather than erasing it keeps the loop's iterators valid.
      listener = nullptr;
      errors_.push_back(std::move(error));
    }
  }
}

template <typename Call>
void RunEvents::Send(const char* event, const Call& call) {
  Deliver(event, call);
  // A listener that throws while it is told of another is left out and reported in turn.
  while (!errors_.empty()) {
    // Taken off the queue first, since Deliver may add to it. If A throws, B and C are told; if B
    // throws on hearing that, C is then told of B. The loop ends because every error removes one
    // listener.
    const ListenerError error = std::move(errors_.front());
    errors_.pop_front();
    Deliver("OnListenerError",
            [&error](TestListener& listener) { listener.OnListenerError(error); });
  }
}

void RunEvents::RunStarts(const UTF16String& path, std::optional<std::size_t> resumedAt) {
  // Kept as members because start points to them and RunEnds copies them into its summary.
  path_ = path;
  selection_ = TestNames::Normalise(path);
  RunStart start(path_, selection_, *root_, *context_, order_, shuffleSeed_);
  start.resumedAt_ = resumedAt;
  taken_.whole = false;
  // A run in an order of its own does not walk the tree.
  if (order_ == nullptr) start.taken_ = &taken_;
  Send("OnRunStart", [&start](TestListener& listener) { listener.OnRunStart(start); });
}

void RunEvents::CaseStarts(const UTF16String& qualifiedName, std::size_t nameStart) {
  // Emptied and appended to: the names keep their storage, and a short append costs less than
  // a general assign or replace.
  UTF16String& qualified = result_.name.qualifiedName;
  qualified.clear();
  qualified.append(qualifiedName.data(), qualifiedName.size());
  UTF16String& own = result_.name.name;
  own.clear();
  // The own name is the tail of the qualified one: "root.suite.Case" with nameStart 11 gives
  // "Case".
  own.append(qualifiedName.data() + nameStart, qualifiedName.size() - nameStart);
  const CaseName& name = result_.name;
  Send("OnCaseStart", [&name](TestListener& listener) { listener.OnCaseStart(name); });
  // Read after the listeners have returned, so the time they take is not counted as the case's.
  caseStart_ = std::chrono::steady_clock::now();
}

void RunEvents::CaseEnds(const TestCaseBase& testCase, const TestLog& record,
                         const UTF16String& log, const ExceptionDescription& thrown,
                         const UTF16String* skipReason, bool redirected) {
  // Measured before anything is copied or sent, for the same reason.
  result_.duration = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now() - caseStart_);
  result_.elapsedTicks = record.log.Elapsed();
  result_.errorKind = thrown.kind;
  // A passing case, the usual one, has neither text: clearing costs less than copying nothing.
  CopyText(thrown.type, result_.errorType);
  CopyText(thrown.what, result_.errorWhat);
  // A skip reason decides first, whatever thrown holds; of the rest, only kTestFailure counts as
  // failed, and any other kind is an error.
  result_.outcome = skipReason != nullptr                          ? CaseOutcome::kSkipped
                    : result_.errorKind == ErrorKind::kNone        ? CaseOutcome::kPassed
                    : result_.errorKind == ErrorKind::kTestFailure ? CaseOutcome::kFailed
                                                                   : CaseOutcome::kError;
  // When the caller formed the log in CaseLog's storage, log is result_.log itself, and clearing
  // it would lose the text about to be sent.
  if (&log != &result_.log) {
    result_.log.clear();
    result_.log.append(log.data(), log.size());
  }
  result_.streamRedirected = redirected;
  // The failure or error line is all the log holds after its elapsed line.
  const UTF16String& lines = record.log.Lines();
  if (skipReason != nullptr) {
    result_.message.assign(*skipReason);
  } else if (lines.empty()) {
    result_.message.clear();
  } else {
    result_.message.assign(lines, 0, lines.back() == u'\n' ? lines.size() - 1 : lines.size());
  }
  if (result_.outcome == CaseOutcome::kFailed) {
    ReadFailedChecks(result_.message, result_.checks);
  } else {
    result_.checks.clear();
  }
  // Only the first case to end with the context terminated is kept, since RunEnds lists what comes
  // after it. For a leaf this is the whole case, the unit that the order and the walk know.
  if (last_ == nullptr && Access::Terminated(*context_)) last_ = &testCase;
  const CaseResult& result = result_;
  Send("OnCaseEnd", [&result](TestListener& listener) { listener.OnCaseEnd(result); });
}

// Builds for the leaf the record a whole case would have and passes it to CaseEnds. The ticks come
// from the caller, but the duration is still measured from caseStart_, so the clock must be set
// for this leaf beforehand.
void RunEvents::LeafEnds(const TestCaseBase& testCase, const UTF16String& qualifiedName,
                         std::size_t nameStart, const std::string& path, std::uint64_t ticks,
                         const std::exception_ptr& caught, bool redirected) {
  UTF16String leafName = qualifiedName;
  if (!path.empty()) {
    leafName.push_back(u'/');
    leafName.append(tessil::utility::UTF8ToUTF16Lenient(path));
  }
  TestLog record(leafName);
  record.log.SetElapsed(ticks);
  ExceptionDescription thrown;
  bool skipped = false;
  UTF16String skipReason;
  if (caught) {
    // Rethrown to learn its type. CaseSkipped has to be caught first, or a skip would be described
    // as an error.
    try {
      std::rethrow_exception(caught);
    } catch (const detail::CaseSkipped& skip) {
      skipped = true;
      skipReason = tessil::utility::UTF8ToUTF16Lenient(skip.Reason());
      AppendSkippedLine(record.log, skipReason);
    } catch (...) {
      thrown = DescribeCurrentException();
      AppendThrownLine(record.log, thrown);
    }
  }
  result_.name.qualifiedName = leafName;
  // The own name keeps the leaf's path: "Case/outer/inner" for a leaf of "root.suite.Case" with
  // nameStart 11.
  result_.name.name.assign(leafName, nameStart, UTF16String::npos);
  CaseEnds(testCase, record, record.log.str(), thrown, skipped ? &skipReason : nullptr, redirected);
}

void RunEvents::RunEnds() {
  RunSummary summary;
  summary.path = path_;
  summary.selection = selection_;
  summary.failed = static_cast<std::int64_t>(Access::Failed(*context_).size());
  // Skipped cases are counted apart and are not part of run.
  summary.run = static_cast<std::int64_t>(Access::Passed(*context_).size()) + summary.failed;
  summary.skipped = static_cast<std::int64_t>(Access::Skipped(*context_).size());
  summary.terminated = Access::Terminated(*context_);
  if (summary.terminated && last_ != nullptr && order_ != nullptr) {
    // The cases after it in the run's own order.
    const auto last = std::find(order_->cases.begin(), order_->cases.end(), last_);
    if (last != order_->cases.end()) {
      // With the cases A, B, C, D and last_ at B, index 1, the names from index 2 on are unrun: C
      // and D. If last_ is the final case the range is empty.
      summary.unrun.assign(order_->names.begin() + (last - order_->cases.begin()) + 1,
                           order_->names.end());
    }
  } else if (summary.terminated && last_ != nullptr) {
    // A walk of its own: the run's walk stops right after the case that ended it.
    SelectedCases walk(*context_, *last_);
    // Given last_, the walk collects only the selected cases after it, though the selection is
    // asked about the earlier ones too.
    Access::StartFilter(*context_);
    root_->Accept(walk);
    summary.unrun = std::move(walk.Names());
  }
  Send("OnRunEnd", [&summary](TestListener& listener) { listener.OnRunEnd(summary); });
}

}  // namespace Vorn
