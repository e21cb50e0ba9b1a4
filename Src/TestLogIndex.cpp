// The logs of one run, found by qualified name.
#include "TestLogIndex.h"

#include <cstring>
#include <new>
#include <utility>

namespace Vorn {
namespace {

constexpr std::size_t kFirstTableSize = 64;

std::uint64_t Word(const char16_t* units) {
  std::uint64_t word;
  std::memcpy(&word, units, sizeof word);
  return word;
}

// The 128-bit product of a and b, its halves folded into one: every bit of either word reaches
// the middle of the product, and the fold brings it to the low bits the table uses.
inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  __extension__ using Product = unsigned __int128;
  const Product product = static_cast<Product>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// Eight code units a step, as two words mixed with the hash so far; the last one to eight units
// as two words that may overlap: a run hashes one name per case.
inline std::uint32_t HashName(std::u16string_view name) {
  constexpr std::uint64_t kFirst = 0x9E3779B97F4A7C15ull;
  constexpr std::uint64_t kSecond = 0xC2B2AE3D27D4EB4Full;
  const char16_t* units = name.data();
  std::size_t left = name.size();
  std::uint64_t hash = left ^ kSecond;
  for (; left > 8; units += 8, left -= 8) {
    hash = Mix(Word(units) ^ kFirst, Word(units + 4) ^ hash);
  }
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  if (left >= 4) {
    first = Word(units);
    last = Word(units + left - 4);
  } else if (left != 0) {
    first = units[0] | static_cast<std::uint64_t>(units[left / 2]) << 16 |
            static_cast<std::uint64_t>(units[left - 1]) << 32;
  }
  hash = Mix(first ^ kFirst, last ^ hash);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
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

inline std::size_t TestLogIndex::SlotOf(std::u16string_view name, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.log == 0) return i;
    if (slot.hash == hash && std::u16string_view(At(slot.log - 1).name) == name) return i;
  }
}

// Four times the size: a run of many cases rehashes fewer slots, for at most twice the table.
void TestLogIndex::Grow() { Rehash(slots_.empty() ? kFirstTableSize : slots_.size() * 4); }

void TestLogIndex::Rehash(std::size_t size) {
  std::vector<Slot> grown(size, Slot{0, 0});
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

void TestLogIndex::Reserve(std::size_t count) {
  // Fresh grows the table once it would be more than half full.
  std::size_t size = slots_.empty() ? kFirstTableSize : slots_.size();
  while (size / 2 < count) size *= 2;
  if (size > slots_.size()) Rehash(size);
  blocks_.reserve((count + kBlockSize - 1) / kBlockSize);
}

const TestLog* TestLogIndex::Find(std::u16string_view qualifiedName) const {
  if (slots_.empty()) return nullptr;
  const Slot& slot = slots_[SlotOf(qualifiedName, HashName(qualifiedName))];
  return slot.log != 0 ? &At(slot.log - 1) : nullptr;
}

}  // namespace Vorn
