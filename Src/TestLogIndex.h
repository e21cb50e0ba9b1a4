// The logs of one run, found by qualified name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_set>

#include <tessil/SmallBlockAllocator.h>
#include <tessil/UTF16String.h>

#include "TestLog.h"

namespace Vorn {

// Keeps one log per qualified name run so far. A log stays at its address until the index goes,
// so that a reference from Fresh can be held while the case runs.
class TestLogIndex {
 public:
  TestLogIndex();
  TestLogIndex(const TestLogIndex&) = delete;
  TestLogIndex& operator=(const TestLogIndex&) = delete;
  ~TestLogIndex();

  // Returns an empty log for the qualified name: a new one, or the earlier one of that name
  // started afresh.
  TestLog& Fresh(const UTF16String& qualifiedName);
  // Returns the log kept for the qualified name, or null.
  const TestLog* Find(std::u16string_view qualifiedName) const;
  // Returns how many logs are kept: one per qualified name.
  std::size_t Size() const { return logs_.size(); }

 private:
  // One entry per log: a view of the log's own name, the name's hash and the log's place in
  // logs_. The hash is kept so that the table compares it before the names and never hashes a
  // name again when it grows.
  struct Entry {
    std::u16string_view name;
    std::uint32_t hash;
    std::uint32_t index;
  };
  struct EntryHash {
    std::size_t operator()(const Entry& entry) const noexcept { return entry.hash; }
  };
  struct SameName {
    bool operator()(const Entry& a, const Entry& b) const noexcept {
      return a.hash == b.hash && a.name == b.name;
    }
  };

  // The deque never moves its elements, so the entries' views of their names stay valid.
  std::deque<TestLog> logs_;
  std::unordered_set<Entry, EntryHash, SameName,
                     tessil::utility::SmallBlockAllocator::STLAllocator<Entry>>
      byName_;
};

}  // namespace Vorn
