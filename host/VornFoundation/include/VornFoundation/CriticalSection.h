// A mutual-exclusion object and its scoped lock.
#pragma once

#include <mutex>

#include "VornFoundation/Export.h"

namespace Vorn {

// A mutual-exclusion object; not re-entrant.
class VORNFOUNDATION_API CriticalSection {
 public:
  CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  ~CriticalSection();

  // Blocks until the calling thread holds the section.
  void Enter() const;
  // Releases the section held by the calling thread.
  void Leave() const;

 private:
  mutable std::mutex mutex_;
};

// Holds a critical section from construction to destruction, also when an exception leaves the
// guarded block. The section is not owned and must outlive the lock.
class VORNFOUNDATION_API CriticalSectionLock {
 public:
  explicit CriticalSectionLock(const CriticalSection& section);
  CriticalSectionLock(const CriticalSectionLock&) = delete;
  CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;
  ~CriticalSectionLock();

 private:
  const CriticalSection& section_;
};

}  // namespace Vorn
