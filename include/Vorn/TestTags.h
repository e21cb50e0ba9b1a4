// Tags on test cases, such as [slow][db], by which a run or a listing selects.
#pragma once

#include <optional>
#include <string_view>

#include "Vorn/Export.h"

namespace Vorn {

class Test;

// The tags a test case carries. A hand-written case derives from it beside TestCaseBase and
// returns its tags, each in brackets:
//
//   class Query : public Vorn::TestCaseBase, public Vorn::TestTags {
//    public:
//     Query() : Vorn::TestCaseBase("Query") {}
//     std::string_view Tags() const override { return "[slow][db]"; }
//     void Execute(Vorn::TestContext& context) override;
//   };
//
// VORN_TEST and the other macros take the same text as their last argument. A case that does not
// derive from this class carries no tag. The framework asks for the tags only where tags select.
class VORNUNITTESTING_API TestTags {
 public:
  // The tag of a case that must run alone: a run with several workers runs it by itself, after
  // the cases that run side by side (VORN_TEST("Db", Migrate, "[serial]") { ... }).
  static constexpr std::string_view kSerial = "serial";

  TestTags() = default;
  TestTags(const TestTags&) = default;
  TestTags& operator=(const TestTags&) = default;
  virtual ~TestTags();

  // Returns the tags, each one in brackets, such as "[slow][db]"; text outside brackets is no tag.
  // The text stays valid while the case lives.
  virtual std::string_view Tags() const = 0;

  // Returns the tags of test as Tags does, or the empty text when it carries none.
  static std::string_view Of(const Test& test);
  // Tells whether tags, as Tags returns them, hold tag, with or without its brackets; letters
  // compare with only A to Z folded, so [Slow] holds slow.
  static bool Has(std::string_view tags, std::string_view tag);
  // Tells whether tags hold the serial tag (kSerial).
  static bool IsSerial(std::string_view tags) { return Has(tags, kSerial); }
  // Returns the first tag of tags without its brackets, and takes it and the text before it off
  // tags; nothing when no tag is left. "[slow][db]" gives slow, then db.
  static std::optional<std::string_view> TakeFirst(std::string_view& tags);
};

}  // namespace Vorn
