// Fuzzes path selection and qualified names: the bytes choose selection paths, a walk of suites
// entered and left, cases met on the way and names asked about; the context's selection, the
// qualifier's path, display path and qualified names must agree with the reference models.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <Vorn/TestContext.h>
#include <Vorn/TestSuite.h>

#include "FuzzSupport.h"
#include "TestQualifier.h"

namespace {

using vorn_fuzz::Check;

// A qualifier that only remembers the qualified name of the last case it met.
class Probe : public Vorn::TestQualifier {
 public:
  bool Visit(Vorn::TestCaseBase& testCase) override {
    lastName = QualifiedName(testCase);
    return true;
  }
  UTF16String lastName;
};

using vorn_fuzz::AsHost;
using vorn_fuzz::AsModel;
namespace reach = vorn_fuzz::reach;

// Returns a unit close to unit: its other case as A to Z would fold it (the same bit flipped for
// every unit), or a neighbour.
char16_t Variant(char16_t unit, FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
      return static_cast<char16_t>(unit ^ 0x20);
    case 1:
      return static_cast<char16_t>(unit + 1);
    default:
      return static_cast<char16_t>(unit - 1);
  }
}

// Returns a name to ask about: often a selected path cut short or not, with a few units changed
// to close ones, and more units after it; otherwise units of any kind.
std::u16string Candidate(FuzzedDataProvider& input, const vorn_fuzz::SelectionModel& selection) {
  std::u16string name;
  const std::set<std::u16string>& paths = selection.Paths();
  if (!paths.empty() && input.ConsumeIntegralInRange(0, 3) != 0) {
    auto path = paths.begin();
    std::advance(path, input.ConsumeIntegralInRange<std::size_t>(0, paths.size() - 1));
    name = path->substr(0, input.ConsumeIntegralInRange<std::size_t>(0, path->size()));
    const int changes = name.empty() ? 0 : input.ConsumeIntegralInRange(0, 2);
    for (int i = 0; i < changes; ++i) {
      char16_t& unit = name[input.ConsumeIntegralInRange<std::size_t>(0, name.size() - 1)];
      unit = Variant(unit, input);
    }
  }
  return name + vorn_fuzz::Units(input, 6);
}

class Case : public Vorn::TestCaseBase {
 public:
  explicit Case(const UTF16String& name) : TestCaseBase(name) {}
  void Execute(Vorn::TestContext&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  reach::Access::OwnedContext owned;
  Vorn::TestContext& context = *owned;
  vorn_fuzz::SelectionModel selection;
  const auto paths = input.ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < paths; ++i) {
    const std::u16string path = vorn_fuzz::RequestPath(input, 10);
    reach::Select(context, AsHost(path));
    selection.Select(path);
  }
  std::set<std::u16string> selected;
  for (const UTF16String& path : reach::Selection(context)) selected.insert(AsModel(path));
  Check(selected == selection.Paths(), "the selection holds each normalised path once");

  Probe probe;
  std::vector<std::unique_ptr<Vorn::TestSuite>> entered;
  std::u16string path;
  std::vector<std::size_t> pathLengths;
  while (input.remaining_bytes() != 0) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
      case 0: {
        // A walk mostly starts at the root, as a request's does.
        const std::string name =
            entered.empty() && input.ConsumeBool() ? "root" : vorn_fuzz::Bytes(input, 6);
        entered.push_back(std::make_unique<Vorn::TestSuite>(name));
        probe.VisitEnter(*entered.back());
        pathLengths.push_back(path.size());
        path += vorn_fuzz::Widened(name) + u".";
        break;
      }
      case 1:
        if (entered.empty()) break;
        probe.VisitLeave(*entered.back());
        entered.pop_back();
        path.resize(pathLengths.back());
        pathLengths.pop_back();
        break;
      case 2: {
        const std::u16string name = vorn_fuzz::Units(input, 6);
        Case testCase(AsHost(name));
        testCase.Accept(probe);
        Check(AsModel(probe.lastName) == path + name, "a case's qualified name is path and name");
        Check(reach::IsSelected(context, probe.lastName) == selection.IsSelected(path + name),
              "a case is selected by the selection rule");
        break;
      }
      default: {
        const std::u16string name = Candidate(input, selection);
        Check(reach::IsSelected(context, AsHost(name)) == selection.IsSelected(name),
              "a name is selected by the selection rule");
        break;
      }
    }
    Check(AsModel(probe.Path()) == path, "the path is the entered suites' names and separators");
    Check(AsModel(probe.DisplayPath()) == vorn_fuzz::DisplayPath(path),
          "the display path drops the first component and the separators after it");
  }
  while (!entered.empty()) {
    probe.VisitLeave(*entered.back());
    entered.pop_back();
  }
  Check(probe.Path().empty(), "the path is empty once every suite is left");
  return 0;
}
