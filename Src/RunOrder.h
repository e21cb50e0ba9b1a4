// The order in which a shuffled run runs its cases.
#pragma once

#include <cstdint>
#include <vector>

#include "Vorn/Test.h"
#include "Vorn/TestListener.h"

namespace Vorn {

// The cases of one run in the order it runs them, each with its name: cases[i] is named
// names[i]. The cases belong to the tree, which outlives the order.
struct RunOrder {
  std::vector<TestCaseBase*> cases;
  std::vector<CaseName> names;
};

// Puts the cases of order, with their names, in an order drawn from seed: the same for the same
// seed and the same cases on every platform, whatever its standard library.
void Shuffle(RunOrder& order, std::uint64_t seed);

}  // namespace Vorn
