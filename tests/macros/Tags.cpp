// Tagged cases, by the macros and by hand, for the listing for machines and the tag options.
//
// The tree it adds:
//   Tagged   Query [slow][db], Plain, Rows (one [table][slow], two [table][slow]), Hand [Hand]
#include <Vorn/VornUnitTesting.h>

#include <string_view>

namespace {

VORN_TEST("Tagged", Query, "[slow][db]") {}
VORN_TEST("Tagged", Plain) {}

struct Row {
  const char* name;
};
const Row kRows[] = {{"one"}, {"two"}};

VORN_TEST_TABLE("Tagged.Rows", kRows, row, "[table][slow]") {}

class Hand : public Vorn::TestCaseBase, public Vorn::TestTags {
 public:
  Hand() : Vorn::TestCaseBase("Hand") {}
  std::string_view Tags() const override { return "[Hand]"; }
  void Execute(Vorn::TestContext&) override {}
};

// A top-level suite of its own: the macros' suite Tagged is registered by the table of cases.
Vorn::Test* MakeHand() {
  auto* suite = new Vorn::TestSuite("TaggedByHand");
  suite->AddTest(new Hand);
  return suite;
}

const Vorn::TestRegistration kHand("TaggedByHand", &MakeHand);

}  // namespace
