// Which VORN_SUBCASE blocks each run of a case's body enters.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace Vorn {
namespace detail {

// The subcases of one case's execution over the runs of its body. Each run enters at most one
// subcase at every depth, and never one whose every leaf has run: the first run takes the first
// subcase at every depth, each later run the next path, until every leaf has run once. Made on
// the stack of the execution, used by one thread.
class SubcaseRuns {
 public:
  // Starts a run of the body.
  void BeginRun();
  // Tells whether this run enters the subcase name written at file:line, and enters it if so.
  bool Enter(const char* name, const char* file, int line);
  // Leaves the subcase entered last; cut short when an exception (or a break) left its block.
  void Leave(bool cutShort);
  // Ends this run's body, which returned or was left by an exception: the subcases still entered
  // were cut short. A body that returned outside its subcases went through every subcase at
  // the top level.
  void EndBody(bool returned);
  // Ends the run; tells whether the body is to run again.
  bool EndRun();

  // Tells whether any run met a subcase.
  bool Seen() const { return seen_; }
  // Returns the path of the subcases the run is in now, "outer/inner"; empty outside them.
  std::string CurrentPath() const { return Joined(path_); }
  // Returns the path of the deepest subcase the run entered: its leaf.
  std::string LeafPath() const { return Joined(leaf_); }

 private:
  struct Key {
    std::string name;
    const char* file;
    int line;
    bool operator<(const Key& other) const;
  };
  struct Frame {
    bool incomplete;  // a subcase below it is still to run
  };

  static std::string Joined(const std::vector<Key>& path);
  void MarkIncomplete();

  // Tells whether the subcase at path_ is done: every subcase met inside it is done, and a run
  // went through its whole block.
  bool AllDone() const;

  std::set<std::vector<Key>> done_;   // the subcases whose every leaf has run
  std::set<std::vector<Key>> whole_;  // the subcases a run went through to the end of the block
  std::set<std::vector<Key>> met_;    // every subcase met
  std::vector<Key> path_;
  std::vector<Key> leaf_;
  std::vector<bool> entered_;  // whether this run entered a subcase at each depth
  std::vector<Frame> frames_;
  bool topIncomplete_ = false;
  bool unwinding_ = false;  // an exception (or a break) cut this run's subcases short
  bool wholeBody_ = false;  // some run's body returned
  int newlyDone_ = 0;       // subcases done in this run
  bool seen_ = false;
};

}  // namespace detail
}  // namespace Vorn
