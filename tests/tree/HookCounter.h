// A visitor for the deep-tree tests that counts the hooks without allocating.
#pragma once

#include <cstddef>

#include <Vorn/Test.h>

namespace tree_test {

// Counts the hooks called; VisitEnter answers true, Visit and VisitLeave answer goOn.
struct HookCounter : Vorn::TestVisitor {
  explicit HookCounter(bool goOnAnswer = true) : goOn(goOnAnswer) {}

  bool VisitEnter(Vorn::TestSuite&) override {
    ++entered;
    return true;
  }
  bool Visit(Vorn::TestCaseBase&) override {
    ++visited;
    return goOn;
  }
  bool VisitLeave(Vorn::TestSuite&) override {
    ++left;
    return goOn;
  }

  bool goOn;
  std::size_t entered = 0;
  std::size_t visited = 0;
  std::size_t left = 0;
};

}  // namespace tree_test
