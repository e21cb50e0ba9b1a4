// The logs of one run, found by qualified name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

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
  // Makes room for count logs in all, so that the index does not grow until it holds more: for a
  // run that knows how many cases it takes.
  void Reserve(std::size_t count);
  // Returns the log kept for the qualified name, or null.
  const TestLog* Find(std::u16string_view qualifiedName) const;
  // Returns how many logs are kept: one per qualified name.
  std::size_t Size() const { return size_; }

 private:
  // One slot of the table: the log's number plus one (0 marks an empty slot) and its name's hash.
  struct Slot {
    std::uint32_t log;
    std::uint32_t hash;
  };
  // Returns the place of the slot that holds the name, or of the empty slot where it would go.
  std::size_t SlotOf(std::u16string_view name, std::uint32_t hash) const;
  void Grow();
  // Moves the slots into a table of size slots, a power of two.
  void Rehash(std::size_t size);
  TestLog& At(std::size_t index) const;

  // The logs live in blocks of kBlockSize that never move: a block's storage is taken once and
  // its logs are made in place one by one, a run's cheapest way to keep one log per case.
  static constexpr std::size_t kBlockSize = 256;
  struct Block;
  struct BlockDeleter {
    std::size_t count;
    void operator()(Block* block) const;
  };
  std::vector<std::unique_ptr<Block, BlockDeleter>> blocks_;
  std::size_t size_ = 0;
  // Open addressing with linear probing over a power-of-two table kept at most half full. A run
  // looks up one name per case and never walks the logs in order; against this table a
  // std::unordered_set of the same slots cost a full run 3% more instructions, 6% more memory
  // and 5% more time, a std::map twice the instructions.
  std::vector<Slot> slots_;
};

}  // namespace Vorn
