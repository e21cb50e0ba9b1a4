// Finding a case's tags and reading them.
#include "Vorn/TestTags.h"

#include <cstddef>

#include "Vorn/Test.h"
#include "Vorn/TestNames.h"

namespace Vorn {
namespace {

// Compares as names compare: only A to Z folded.
bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Going through unsigned char keeps a byte such as 0xC3 at 0x00C3; a signed char would widen
    // to 0xFFC3.
    const auto unitA = static_cast<char16_t>(static_cast<unsigned char>(a[i]));
    const auto unitB = static_cast<char16_t>(static_cast<unsigned char>(b[i]));
    if (TestNames::Fold(unitA) != TestNames::Fold(unitB)) return false;
  }
  return true;
}

}  // namespace

TestTags::~TestTags() = default;

// A test that does not also derive from TestTags yields an empty view, in which Has and TakeFirst
// find nothing.
std::string_view TestTags::Of(const Test& test) {
  const auto* tags = dynamic_cast<const TestTags*>(&test);
  return tags != nullptr ? tags->Tags() : std::string_view();
}

// Takes tags by value, so consuming them with TakeFirst leaves the caller's view alone. One
// enclosing pair of brackets is dropped from tag: "[slow]" and "slow" ask the same.
bool TestTags::Has(std::string_view tags, std::string_view tag) {
  if (tag.size() >= 2 && tag.front() == '[' && tag.back() == ']') {
    tag = tag.substr(1, tag.size() - 2);
  }
  while (const std::optional<std::string_view> carried = TakeFirst(tags)) {
    if (EqualFolded(*carried, tag)) return true;
  }
  return false;
}

// Text outside brackets is skipped: "x[a] [b]" returns "a" and leaves " [b]". "[]" returns an
// empty tag, which is not the end.
std::optional<std::string_view> TestTags::TakeFirst(std::string_view& tags) {
  const std::size_t open = tags.find('[');
  // A missing '[' passes its npos on, so the one check below covers both brackets.
  const std::size_t close = open == std::string_view::npos ? open : tags.find(']', open + 1);
  if (close == std::string_view::npos) {
    tags = std::string_view();
    return std::nullopt;
  }
  const std::string_view tag = tags.substr(open + 1, close - open - 1);
  tags.remove_prefix(close + 1);
  return tag;
}

}  // namespace Vorn
