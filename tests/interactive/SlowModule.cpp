// A test that takes its time, for Ctrl-C during a run at the terminal:
//   Slow   First (says so on standard error, then takes two seconds), Second
#include <Vorn/VornUnitTesting.h>

#include <chrono>
#include <cstdio>
#include <thread>

VORN_TEST("Slow", First) {
  std::fputs("slow: first started\n", stderr);
  std::fflush(stderr);
  std::this_thread::sleep_for(std::chrono::seconds(2));
}

VORN_TEST("Slow", Second) {}
