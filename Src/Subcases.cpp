// Which VORN_SUBCASE blocks each run of a case's body enters.
#include "Subcases.h"

#include <algorithm>
#include <cstring>

#include "CaseExecution.h"
#include "Vorn/TestMacros.h"

namespace Vorn {
namespace detail {

bool SubcaseRuns::Key::operator<(const Key& other) const {
  if (line != other.line) return line < other.line;
  const int files = std::strcmp(file, other.file);
  if (files != 0) return files < 0;
  return name < other.name;
}

std::string SubcaseRuns::Joined(const std::vector<Key>& path) {
  std::string joined;
  for (const Key& key : path) {
    if (!joined.empty()) joined += '/';
    joined += key.name;
  }
  return joined;
}

void SubcaseRuns::BeginRun() {
  path_.clear();
  leaf_.clear();
  entered_.clear();
  frames_.clear();
  topIncomplete_ = false;
  unwinding_ = false;
  newlyDone_ = 0;
}

void SubcaseRuns::MarkIncomplete() {
  if (frames_.empty()) {
    topIncomplete_ = true;
  } else {
    frames_.back().incomplete = true;
  }
}

bool SubcaseRuns::Enter(const char* name, const char* file, int line) {
  seen_ = true;
  const std::size_t depth = path_.size();
  path_.push_back(Key{name != nullptr ? name : "", file != nullptr ? file : "", line});
  met_.insert(path_);
  if (done_.count(path_) != 0) {
    path_.pop_back();
    return false;
  }
  if (depth < entered_.size() && entered_[depth]) {
    // A sibling ran in this run: this one waits for a later run.
    path_.pop_back();
    MarkIncomplete();
    return false;
  }
  entered_.resize(depth + 1);
  entered_[depth] = true;
  frames_.push_back(Frame{false});
  leaf_ = path_;
  return true;
}

bool SubcaseRuns::AllDone() const {
  if (whole_.count(path_) == 0) return false;
  // The subcases met below path_ follow it in the ordered set.
  for (auto inside = met_.upper_bound(path_); inside != met_.end(); ++inside) {
    if (inside->size() <= path_.size() ||
        !std::equal(path_.begin(), path_.end(), inside->begin(),
                    [](const Key& a, const Key& b) { return !(a < b) && !(b < a); })) {
      break;
    }
    if (done_.count(*inside) == 0) return false;
  }
  return true;
}

void SubcaseRuns::Leave(bool cutShort) {
  const Frame frame = frames_.back();
  frames_.pop_back();
  bool done = !frame.incomplete;
  if (cutShort) {
    // The subcase the exception left first is a leaf that ran: it is done, and whatever it held
    // after the throw cannot be reached. A subcase the exception only passes through may hold
    // subcases no run has reached yet, unless a run went through the whole of it.
    if (unwinding_) done = done && AllDone();
    unwinding_ = true;
  } else {
    whole_.insert(path_);
  }
  if (done) {
    if (done_.insert(path_).second) ++newlyDone_;
  } else {
    MarkIncomplete();
  }
  path_.pop_back();
  // Deeper levels start afresh when this level enters its next subcase.
  entered_.resize(path_.size() + 1);
}

void SubcaseRuns::EndBody(bool returned) {
  if (returned && frames_.empty()) wholeBody_ = true;
  while (!frames_.empty()) Leave(true);
}

bool SubcaseRuns::EndRun() {
  if (topIncomplete_) return true;
  // Until a body returns, a failure that left a subcase may have hidden the top-level subcases
  // after it: run again while such runs still finish subcases.
  return unwinding_ && !wholeBody_ && newlyDone_ > 0;
}

bool NextSubcase(int& state, const char* name, const char* file, int line) {
  CaseExecution* execution = CaseExecution::Current();
  SubcaseRuns* runs = execution != nullptr ? execution->Subcases() : nullptr;
  if (state++ == 0) return runs == nullptr || runs->Enter(name, file, line);
  if (runs != nullptr) runs->Leave(false);
  return false;
}

}  // namespace detail
}  // namespace Vorn
