// The console's run options that narrow a line's selection: --exact, --exclude and --shard.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <Vorn/TestFilter.h>
#include <tessil/UTF16String.h>

#include "ConsoleOptions.h"

namespace vorn_console {

// A filter on the driver that takes, of the cases a line's path selects, those whose qualified
// names match the path by whole name segments (with exact), that no exclusion path selects, and
// that fall to its shard: the cases left by the first two tests are dealt out in walk order over
// the shards, and the count starts afresh with every walk.
class SelectionFilter : public Vorn::TestFilter {
 public:
  // The exclusions are paths as a line gives them.
  SelectionFilter(bool exact, const std::vector<UTF16String>& excludes, std::optional<Shard> shard);

  // Returns the filter the options ask for, or none when they narrow nothing. The exclusions
  // must be valid UTF-8, as parsing the options makes sure.
  static std::optional<SelectionFilter> FromOptions(const ConsoleOptions& options);

  void Start(const UTF16String& selection) override;
  bool Accepts(const UTF16String& qualifiedName) override;

  // Makes the filter refuse every case while stop answers true, so that a run asked to stop runs
  // no further case; an empty function takes the filter back to the options alone.
  void SetStop(std::function<bool()> stop) { stop_ = std::move(stop); }

  // Tells whether the last walk dealt cases out to the shards: a run of it that ran none had
  // cases, all of them another shard's.
  bool Dealt() const { return shard_ && dealt_ != 0; }

 private:
  bool exact_;
  // Normalised, as a request's selection is.
  std::vector<UTF16String> excludes_;
  std::optional<Shard> shard_;
  UTF16String selection_;
  std::size_t dealt_ = 0;
  std::function<bool()> stop_;
};

}  // namespace vorn_console
