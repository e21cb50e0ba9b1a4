// Critical sections over the standard mutex.
#include "VornFoundation/CriticalSection.h"

namespace Vorn {

// Forwards to a std::mutex, so entering twice on one thread without leaving is undefined
// behaviour; the lock object ties both calls to a scope.
CriticalSection::CriticalSection() = default;
CriticalSection::~CriticalSection() = default;

void CriticalSection::Enter() const { mutex_.lock(); }
void CriticalSection::Leave() const { mutex_.unlock(); }

CriticalSectionLock::CriticalSectionLock(const CriticalSection& section) : section_(section) {
  section_.Enter();
}

CriticalSectionLock::~CriticalSectionLock() { section_.Leave(); }

}  // namespace Vorn
