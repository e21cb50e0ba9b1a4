// The console's run options that narrow a line's selection: --exact, --exclude, --filter and
// --shard.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <Vorn/TestFilter.h>
#include <tessil/UTF16String.h>

#include "ConsoleOptions.h"

namespace vorn_console {

// A filter on the driver that takes, of the cases a line's path selects, those whose qualified
// names match the path by whole name segments (with exact), that no exclusion path selects, that
// the patterns take, that carry a tag asked for and no tag left out, and that fall to its shard:
// the cases left by the tests before are dealt out in walk order over the shards, and the count
// starts afresh with every walk. Asked by name alone (Accepts), it does without the tags.
class SelectionFilter : public Vorn::TestFilter {
 public:
  // The exclusions are paths and the patterns wildcard patterns (see TestNames::Matches) as a
  // line gives them; a pattern with a leading "-" leaves out what the rest of it matches, the
  // others take what any of them matches (everything when there is none).
  SelectionFilter(bool exact, const std::vector<UTF16String>& excludes, std::optional<Shard> shard,
                  const std::vector<UTF16String>& patterns = {});

  // Returns the filter the options ask for, or none when they narrow nothing. The exclusions
  // must be valid UTF-8, as parsing the options makes sure.
  static std::optional<SelectionFilter> FromOptions(const ConsoleOptions& options);

  // Takes only the cases that carry one of tags, when there are any, and none of excluded; the
  // tags with or without their brackets (see Vorn::TestTags::Has).
  void SetTags(const std::vector<std::string>& tags, const std::vector<std::string>& excluded);

  void Start(const UTF16String& selection) override;
  bool Accepts(const UTF16String& qualifiedName) override;
  bool AcceptsCase(const Vorn::TestCaseBase& testCase, const UTF16String& qualifiedName) override;

  // Makes the filter refuse every case while stop answers true, so that a run asked to stop runs
  // no further case; an empty function takes the filter back to the options alone.
  void SetStop(std::function<bool()> stop) { stop_ = std::move(stop); }

  // Tells whether the last walk dealt cases out to the shards: a run of it that ran none had
  // cases, all of them another shard's.
  bool Dealt() const { return shard_ && dealt_ != 0; }

 private:
  // Tells whether the name passes every test but the tags and the shard.
  bool NameTaken(const UTF16String& qualifiedName) const;
  bool TagsTaken(const Vorn::TestCaseBase& testCase) const;
  // Deals the case that passed every other test to the next shard; tells whether it is this one.
  bool DealtHere();

  bool exact_;
  // Normalised, as a request's selection is.
  std::vector<UTF16String> excludes_;
  std::vector<UTF16String> takes_;
  std::vector<UTF16String> leavesOut_;
  std::vector<std::string> tags_;
  std::vector<std::string> excludedTags_;
  std::optional<Shard> shard_;
  UTF16String selection_;
  std::size_t dealt_ = 0;
  std::function<bool()> stop_;
};

}  // namespace vorn_console
