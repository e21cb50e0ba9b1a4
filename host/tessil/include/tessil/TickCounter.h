// The processor's tick counter, read inline: timing a test body costs two readings and no call.
#pragma once

#include <cstdint>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <intrin.h>
#elif (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <x86intrin.h>
#elif defined(__aarch64__) && (defined(__GNUC__) || defined(__clang__))
#else
#include <chrono>
#endif

namespace tessil {
namespace system {

// Returns the current reading of the processor's tick counter: the time-stamp counter on x86,
// the virtual counter on AArch64, a monotonic clock in nanoseconds elsewhere. Readings taken on
// different processors need not be ordered.
inline std::uint64_t ReadTickCounter() {
#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
  return __rdtsc();
#elif (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
  return __rdtsc();
#elif defined(__aarch64__) && (defined(__GNUC__) || defined(__clang__))
  std::uint64_t ticks;
  __asm__ volatile("mrs %0, cntvct_el0" : "=r"(ticks));
  return ticks;
#else
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
#endif
}

}  // namespace system
}  // namespace tessil
