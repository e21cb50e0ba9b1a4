// The check every fuzz target makes its properties with.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace vorn_fuzz {

// Reports a broken property and ends the run, so that libFuzzer keeps the input.
inline void Check(bool condition, const char* property) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace vorn_fuzz
