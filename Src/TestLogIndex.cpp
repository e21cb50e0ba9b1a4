// The logs of one run, found by qualified name.
#include "TestLogIndex.h"

#include <cstring>
#include <new>
#include <utility>

namespace Vorn {
namespace {

constexpr std::size_t kFirstTableSize = 64;

// Four code units at a time, each word multiplied in and its high half folded down, then the
// units left one by one: a run hashes one name per case.
std::uint32_t HashName(std::u16string_view name) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t hash = name.size();
  const char16_t* units = name.data();
  std::size_t left = name.size();
  for (; left >= 4; units += 4, left -= 4) {
    std::uint64_t word;
    std::memcpy(&word, units, sizeof word);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
  }
  for (; left != 0; ++units, --left) {
    hash = (hash ^ *units) * kMultiplier;
    hash ^= hash >> 32;
  }
  return static_cast<std::uint32_t>(hash);
}

}  // namespace

struct TestLogIndex::Block {
  alignas(TestLog) unsigned char bytes[kBlockSize * sizeof(TestLog)];

  TestLog* Logs() { return reinterpret_cast<TestLog*>(bytes); }
};

void TestLogIndex::BlockDeleter::operator()(Block* block) const {
  TestLog* const logs = block->Logs();
  for (std::size_t i = count; i-- > 0;) logs[i].~TestLog();
  delete block;
}

TestLogIndex::TestLogIndex() = default;
TestLogIndex::~TestLogIndex() = default;

TestLog& TestLogIndex::At(std::size_t index) const {
  return blocks_[index / kBlockSize].get()->Logs()[index % kBlockSize];
}

std::size_t TestLogIndex::SlotOf(std::u16string_view name, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.log == 0) return i;
    if (slot.hash == hash && std::u16string_view(At(slot.log - 1).name) == name) return i;
  }
}

void TestLogIndex::Grow() {
  std::vector<Slot> grown(slots_.empty() ? kFirstTableSize : slots_.size() * 2, Slot{0, 0});
  const std::size_t mask = grown.size() - 1;
  for (const Slot& slot : slots_) {
    if (slot.log == 0) continue;
    std::size_t i = slot.hash & mask;
    while (grown[i].log != 0) i = (i + 1) & mask;
    grown[i] = slot;
  }
  slots_.swap(grown);
}

TestLog& TestLogIndex::Fresh(const UTF16String& qualifiedName) {
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  const std::uint32_t hash = HashName(qualifiedName);
  Slot& slot = slots_[SlotOf(qualifiedName, hash)];
  if (slot.log != 0) {
    TestLog& earlier = At(slot.log - 1);
    earlier.Restart();
    return earlier;
  }
  if (size_ % kBlockSize == 0) {
    std::unique_ptr<Block, BlockDeleter> fresh(new Block, BlockDeleter{0});
    blocks_.push_back(std::move(fresh));
  }
  auto& block = blocks_.back();
  TestLog* const record = new (block.get()->Logs() + size_ % kBlockSize) TestLog(qualifiedName);
  ++block.get_deleter().count;
  ++size_;
  slot = Slot{static_cast<std::uint32_t>(size_), hash};
  return *record;
}

const TestLog* TestLogIndex::Find(std::u16string_view qualifiedName) const {
  if (slots_.empty()) return nullptr;
  const Slot& slot = slots_[SlotOf(qualifiedName, HashName(qualifiedName))];
  return slot.log != 0 ? &At(slot.log - 1) : nullptr;
}

}  // namespace Vorn
