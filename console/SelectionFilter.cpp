// The console's selection options as a filter on the driver.
#include "SelectionFilter.h"

#include <string>

namespace vorn_console {

SelectionFilter::SelectionFilter(bool exact, const std::vector<UTF16String>& excludes,
                                 std::optional<Shard> shard)
    : exact_(exact), shard_(shard) {
  for (const UTF16String& path : excludes) excludes_.push_back(Vorn::TestFilter::Normalise(path));
}

std::optional<SelectionFilter> SelectionFilter::FromOptions(const ConsoleOptions& options) {
  if (!options.exact && options.excludes.empty() && !options.shard) return std::nullopt;
  std::vector<UTF16String> excludes;
  for (const std::string& path : options.excludes) {
    excludes.emplace_back();
    tessil::utility::UTF8ToUTF16(path, excludes.back());
  }
  return SelectionFilter(options.exact, excludes, options.shard);
}

void SelectionFilter::Start(const UTF16String& selection) {
  selection_ = selection;
  dealt_ = 0;
}

bool SelectionFilter::Accepts(const UTF16String& qualifiedName) {
  if (stop_ && stop_()) return false;
  if (exact_ && !Vorn::TestFilter::Selects(selection_, qualifiedName, true)) return false;
  for (const UTF16String& exclude : excludes_) {
    if (Vorn::TestFilter::Selects(exclude, qualifiedName, exact_)) return false;
  }
  if (!shard_) return true;
  return dealt_++ % shard_->count == shard_->index;
}

}  // namespace vorn_console
