// A case's tags: found on the case whatever its kind, read out of their text, and matched.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <Vorn/VornUnitTesting.h>

namespace {

// The tags sit in a second base beside the case, so Of, given just a Test, has to find them across
// the hierarchy.
class Tagged : public Vorn::TestCaseBase, public Vorn::TestTags {
 public:
  explicit Tagged(const char* tags) : Vorn::TestCaseBase("Tagged"), tags_(tags) {}
  // A view of the caller's text, which must outlive the case; the literal in the test does.
  std::string_view Tags() const override { return tags_; }
  void Execute(Vorn::TestContext&) override {}

 private:
  const char* tags_;
};

class Untagged : public Vorn::TestCaseBase {
 public:
  Untagged() : Vorn::TestCaseBase("Untagged") {}
  void Execute(Vorn::TestContext&) override {}
};

std::vector<std::string> Tags(std::string_view text) {
  std::vector<std::string> tags;
  // TakeFirst moves this function's own view past the tag it returns, which ends the loop. An
  // empty tag is still a value, so "[]" yields one entry.
  while (const std::optional<std::string_view> tag = Vorn::TestTags::TakeFirst(text)) {
    tags.emplace_back(*tag);
  }
  return tags;
}

TEST(TestTagsTest, AreFoundOnTheCaseThroughItsBase) {
  const Tagged tagged("[slow][db]");
  const Untagged untagged;
  const Vorn::Test& node = tagged;
  EXPECT_EQ(Vorn::TestTags::Of(node), "[slow][db]");
  EXPECT_EQ(Vorn::TestTags::Of(untagged), "");
}

TEST(TestTagsTest, AreReadOutOfTheirBracketsAndMatchedWithAToZFolded) {
  const struct {
    const char* text;
    // Text outside brackets is skipped: "[a]]b[" gives only a, as b stands between a stray bracket
    // and one that never closes. Letters keep their case here.
    std::vector<std::string> tags;
    // May carry its own brackets, and must match a whole tag, so d does not find db.
    const char* asked;
    bool held;
  } rows[] = {
      {"[slow][db]", {"slow", "db"}, "db", true},
      {"[slow][db]", {"slow", "db"}, "[DB]", true},
      {"[slow][db]", {"slow", "db"}, "d", false},
      {"[Slow]", {"Slow"}, "slow", true},
      {"x [a] y [b c]", {"a", "b c"}, "b c", true},
      {"[]", {""}, "", true},
      {"", {}, "", false},
      {"[open", {}, "open", false},
      {"[a]]b[", {"a"}, "b", false},
      {"[\xc3\x89]", {"\xc3\x89"}, "\xc3\xa9", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " / " + row.asked);
    EXPECT_EQ(Tags(row.text), row.tags);
    EXPECT_EQ(Vorn::TestTags::Has(row.text, row.asked), row.held);
  }
}

}  // namespace
