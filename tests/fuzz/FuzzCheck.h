// The check every fuzz target makes its properties with, and the mark of a target's model code.
#pragma once

#include <cstdio>
#include <cstdlib>

// Marks a function of a target's own model: it is left without coverage, so that its branches
// and comparisons neither slow the run nor steer the fuzzer, which follows the code under test.
#define VORN_FUZZ_MODEL __attribute__((no_sanitize("coverage")))

namespace vorn_fuzz {

// Reports a broken property and ends the run, so that libFuzzer keeps the input.
inline void Check(bool condition, const char* property) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace vorn_fuzz
