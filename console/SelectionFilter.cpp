// The console's selection options as a filter on the driver.
#include "SelectionFilter.h"

#include <algorithm>
#include <string>

#include <Vorn/Test.h>
#include <Vorn/TestNames.h>
#include <Vorn/TestTags.h>

namespace vorn_console {

namespace {

std::vector<UTF16String> Wide(const std::vector<std::string>& texts) {
  std::vector<UTF16String> wide;
  for (const std::string& text : texts) {
    wide.emplace_back();
    tessil::utility::UTF8ToUTF16(text, wide.back());
  }
  return wide;
}

}  // namespace

SelectionFilter::SelectionFilter(bool exact, const std::vector<UTF16String>& excludes,
                                 std::optional<Shard> shard,
                                 const std::vector<UTF16String>& patterns)
    : exact_(exact), shard_(shard) {
  for (const UTF16String& path : excludes) excludes_.push_back(Vorn::TestFilter::Normalise(path));
  for (const UTF16String& pattern : patterns) {
    // With "-*Slow*" the dash is cut off and "*Slow*" goes to leavesOut_; "A.*" goes to takes_
    // whole. Only a dash in first place counts.
    if (!pattern.empty() && pattern[0] == u'-') {
      leavesOut_.push_back(Vorn::TestFilter::Normalise(pattern.substr(1)));
    } else {
      takes_.push_back(Vorn::TestFilter::Normalise(pattern));
    }
  }
}

std::optional<SelectionFilter> SelectionFilter::FromOptions(const ConsoleOptions& options) {
  // With nothing to narrow there is no filter at all, so a new narrowing option has to be added to
  // this condition too, or it is ignored when given alone.
  if (!options.exact && options.excludes.empty() && !options.shard && options.filters.empty() &&
      options.tags.empty() && options.excludedTags.empty()) {
    return std::nullopt;
  }
  SelectionFilter filter(options.exact, Wide(options.excludes), options.shard,
                         Wide(options.filters));
  filter.SetTags(options.tags, options.excludedTags);
  return filter;
}

void SelectionFilter::Start(const UTF16String& selection) {
  selection_ = selection;
  // Shards agree on who runs what only if each walk counts from zero.
  dealt_ = 0;
}

bool SelectionFilter::Accepts(const UTF16String& qualifiedName) {
  // DealtHere comes last because it advances the count: a case refused by name must not use up a
  // shard's turn.
  return NameTaken(qualifiedName) && DealtHere();
}

bool SelectionFilter::AcceptsCase(const Vorn::TestCaseBase& testCase,
                                  const UTF16String& qualifiedName) {
  return NameTaken(qualifiedName) && TagsTaken(testCase) && DealtHere();
}

void SelectionFilter::SetTags(const std::vector<std::string>& tags,
                              const std::vector<std::string>& excluded) {
  tags_ = tags;
  excludedTags_ = excluded;
}

bool SelectionFilter::NameTaken(const UTF16String& qualifiedName) const {
  if (stop_ && stop_()) return false;
  // Without exact, selection_ is not consulted here.
  if (exact_ && !Vorn::TestFilter::Selects(selection_, qualifiedName, true)) return false;
  for (const UTF16String& exclude : excludes_) {
    // Exclusion paths follow exact_ as well, so --exact changes what they match.
    if (Vorn::TestFilter::Selects(exclude, qualifiedName, exact_)) return false;
  }
  const auto matches = [&qualifiedName](const UTF16String& pattern) {
    return Vorn::TestNames::Matches(pattern, qualifiedName);
  };
  // The emptiness check is needed: none_of is true for an empty list, which would refuse every
  // case when no pattern takes any.
  if (!takes_.empty() && std::none_of(takes_.begin(), takes_.end(), matches)) return false;
  // A case that both lists match is left out.
  return std::none_of(leavesOut_.begin(), leavesOut_.end(), matches);
}

bool SelectionFilter::TagsTaken(const Vorn::TestCaseBase& testCase) const {
  if (tags_.empty() && excludedTags_.empty()) return true;
  const std::string_view carried = Vorn::TestTags::Of(testCase);
  const auto carries = [carried](const std::string& tag) {
    return Vorn::TestTags::Has(carried, tag);
  };
  if (!tags_.empty() && std::none_of(tags_.begin(), tags_.end(), carries)) return false;
  // An excluded tag wins over one asked for.
  return std::none_of(excludedTags_.begin(), excludedTags_.end(), carries);
}

bool SelectionFilter::DealtHere() {
  if (!shard_) return true;
  // Counts the case even when it falls to another shard, which Dealt() relies on. With count 3 and
  // index 1, dealt_ values 1 and 4 match: the second and fifth cases that get here. The index is
  // zero-based and count must not be zero.
  return dealt_++ % shard_->count == shard_->index;
}

}  // namespace vorn_console
