// The logs of one run, found by qualified name.
#include "TestLogIndex.h"

namespace Vorn {
namespace {

constexpr std::size_t kFirstTableSize = 64;

// FNV-1a over the code units.
std::uint32_t HashName(std::u16string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char16_t unit : name) {
    hash ^= unit;
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

TestLogIndex::TestLogIndex() = default;
TestLogIndex::~TestLogIndex() = default;

std::size_t TestLogIndex::SlotOf(std::u16string_view name, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.log == 0) return i;
    if (slot.hash == hash && std::u16string_view(logs_[slot.log - 1].name) == name) return i;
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
  if ((logs_.size() + 1) * 2 > slots_.size()) Grow();
  const std::uint32_t hash = HashName(qualifiedName);
  Slot& slot = slots_[SlotOf(qualifiedName, hash)];
  if (slot.log != 0) {
    TestLog& earlier = logs_[slot.log - 1];
    earlier.Restart();
    return earlier;
  }
  TestLog& record = logs_.emplace_back(qualifiedName);
  slot = Slot{static_cast<std::uint32_t>(logs_.size()), hash};
  return record;
}

const TestLog* TestLogIndex::Find(std::u16string_view qualifiedName) const {
  if (slots_.empty()) return nullptr;
  const Slot& slot = slots_[SlotOf(qualifiedName, HashName(qualifiedName))];
  return slot.log != 0 ? &logs_[slot.log - 1] : nullptr;
}

}  // namespace Vorn
