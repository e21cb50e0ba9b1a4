// The logs of one run, found by qualified name.
#include "TestLogIndex.h"

#include <utility>

namespace Vorn {
namespace {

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

TestLog& TestLogIndex::Fresh(const UTF16String& qualifiedName) {
  // The new log is made first, so that its own name is the key: one lookup places a new name,
  // and the rare repeated name gives the new log back.
  TestLog& record = logs_.emplace_back(qualifiedName);
  const Entry entry{record.name, HashName(record.name),
                    static_cast<std::uint32_t>(logs_.size() - 1)};
  std::pair<decltype(byName_)::iterator, bool> placed;
  try {
    placed = byName_.insert(entry);
  } catch (...) {
    logs_.pop_back();
    throw;
  }
  if (placed.second) return record;
  logs_.pop_back();
  TestLog& earlier = logs_[placed.first->index];
  earlier.Restart();
  return earlier;
}

const TestLog* TestLogIndex::Find(std::u16string_view qualifiedName) const {
  const auto found = byName_.find(Entry{qualifiedName, HashName(qualifiedName), 0});
  return found != byName_.end() ? &logs_[found->index] : nullptr;
}

}  // namespace Vorn
