// UTF-16 to UTF-8 with the plain ASCII path inline, for callers that encode many short pieces.
#pragma once

#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "tessil/UTF16String.h"

namespace tessil {
namespace utility {
namespace detail {

#if defined(__SSE2__) || defined(_M_X64)
// Tells whether all sixteen units at units are below 0x80, with one test for both halves, and
// gives their bytes.
inline bool IsAsciiSixteen(const char16_t* units, __m128i& bytes) {
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 8));
  const __m128i either = _mm_and_si128(_mm_or_si128(first, second), _mm_set1_epi16(-0x80));
  bytes = _mm_packus_epi16(first, second);
  return _mm_movemask_epi8(_mm_cmpeq_epi16(either, _mm_setzero_si128())) == 0xFFFF;
}
#endif

// Writes the bytes of the plain ASCII units that start [units, end), sixteen at a time, when
// there are sixteen or more: a rest shorter than sixteen after them goes in one block that
// overlaps the last one, since everything before it went byte for unit. Moves units and out past
// what it did; the rest is for EncodeUTF8.
inline void EncodeAsciiSixteens(const char16_t*& units, const char16_t* end, char*& out) {
#if defined(__SSE2__) || defined(_M_X64)
  if (end - units < 16) return;
  // Where the last whole block of sixteen starts.
  const char16_t* const last = end - 16;
  __m128i bytes;
  while (units <= last && IsAsciiSixteen(units, bytes)) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    units += 16;
    out += 16;
  }
  if (units != end && units > last && IsAsciiSixteen(last, bytes)) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out - (16 - (end - units))), bytes);
    out += end - units;
    units = end;
  }
#else
  (void)units;
  (void)end;
  (void)out;
#endif
}

}  // namespace detail

// Writes the bytes of the count units at out, one a unit, when there are sixteen or more and all
// of them are plain ASCII, and returns true; else returns false, having written what it may have
// to out's first count bytes. Needs no call, and so none of the caller's registers.
inline bool EncodeAsciiSixteensOnly(const char16_t* units, std::size_t count, char* out) {
  const char16_t* const end = units + count;
  detail::EncodeAsciiSixteens(units, end, out);
  return count >= 16 && units == end;
}

// Does what EncodeUTF8 does, its plain ASCII path here in the caller: a piece of a line costs
// no call.
inline char* EncodeUTF8Inline(const char16_t* units, std::size_t count, char* out) {
  const char16_t* const end = units + count;
  detail::EncodeAsciiSixteens(units, end, out);
  return units == end ? out : EncodeUTF8(units, static_cast<std::size_t>(end - units), out);
}

}  // namespace utility
}  // namespace tessil
