// Tests of Completion: command names, and test paths segment by segment with the selection's
// letter-case rule.
#include "Completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <Vorn/VornUnitTesting.h>

namespace {

using vorn_console::Completion;
using vorn_console::CompletionResult;

Completion MakeCompletion() {
  std::vector<UTF16String> names;
  for (const char* name :
       {"root.Parser.Digits.Single", "root.Parser.Digits.Many", "root.Parser.Limits.Max",
        "root.Parser.Limits.Min", "root.Mixed.Passes", "root.Mixed.Fails",
        "root.Clefs.\xf0\x9d\x84\x9e", "root.Clefs.\xf0\x9d\x84\xa2", "root.\xc3\x89mile.A",
        "root.parser.Lower"}) {
    names.emplace_back();
    tessil::utility::UTF8ToUTF16(name, names.back());
  }
  return Completion({"test.list", "test.run", "help", "exit", "quit"}, std::move(names));
}

TEST(Completion, CompletesCommandsAndPathsOneSegmentAtATime) {
  struct Case {
    std::string line;
    std::size_t wordBegin;
    std::string replacement;
    std::vector<std::string> matches;
  };
  const Case cases[] = {
      // Command names: exact letters, a space after the one match.
      {"", 0, "", {"exit", "help", "quit", "test.list", "test.run"}},
      {"te", 0, "test.", {"test.list", "test.run"}},
      {"test.r", 0, "test.run ", {"test.run"}},
      {"  he", 2, "help ", {"help"}},
      {"Te", 0, "", {}},
      // A path: the next segment of every case below it.
      {"test.run ", 9, "", {"Clefs.", "Mixed.", "Parser.", "parser.", "\xc3\x89mile."}},
      {"test.run Par", 9, "Parser.", {"Parser.", "parser."}},
      {"test.run Parser.", 9, "Parser.", {"Parser.Digits.", "Parser.Limits.", "parser.Lower"}},
      {"test.run Parser.Li", 9, "Parser.Limits.", {"Parser.Limits."}},
      {"test.run Parser.Limits.Max", 9, "Parser.Limits.Max", {"Parser.Limits.Max"}},
      {"test.list   Mixed.", 12, "Mixed.", {"Mixed.Fails", "Mixed.Passes"}},
      // A to Z in either case; the letters of the installed names take the word's place.
      {"test.run PARSER.LIMITS.m",
       9,
       "Parser.Limits.M",
       {"Parser.Limits.Max", "Parser.Limits.Min"}},
      {"test.run mi", 9, "Mixed.", {"Mixed."}},
      // Nothing else is folded.
      {"test.run \xc3\xa9", 9, "", {}},
      {"test.run \xc3\x89", 9, "\xc3\x89mile.", {"\xc3\x89mile."}},
      // Whole characters only: the two clefs share three of their four bytes.
      {"test.run Clefs.", 9, "Clefs.", {"Clefs.\xf0\x9d\x84\x9e", "Clefs.\xf0\x9d\x84\xa2"}},
      // "root" begins the path as the selection sees it; "Root" is a suite below the root.
      {"test.run root.Mi", 9, "root.Mixed.", {"root.Mixed."}},
      {"test.run root", 9, "root.", {"root."}},
      {"test.run ro", 9, "root.", {"root."}},
      {"test.run Root.Mi", 9, "", {}},
      {"test.run rootMixed", 9, "", {}},
      // Only test.list and test.run take a path.
      {"help Par", 5, "", {}},
      {"test.nope Par", 10, "", {}},
  };
  const Completion completion = MakeCompletion();
  for (const Case& c : cases) {
    const CompletionResult result = completion.Complete(c.line);
    EXPECT_EQ(result.wordBegin, c.wordBegin) << "for \"" << c.line << "\"";
    EXPECT_EQ(result.replacement, c.replacement) << "for \"" << c.line << "\"";
    EXPECT_EQ(result.matches, c.matches) << "for \"" << c.line << "\"";
  }
}

class Alpha : public Vorn::TestCaseBase {
 public:
  Alpha() : Vorn::TestCaseBase("Works") {}
  void Execute(Vorn::TestContext&) override {}
};

Vorn::Test* MakeAlpha() {
  auto* suite = new Vorn::TestSuite("Alpha");
  suite->AddTest(new Alpha);
  return suite;
}

TEST(Completion, KnowsTheRegisteredCommandsAndTheInstalledTree) {
  Vorn::UnitTesting::Initialize();
  Vorn::TestRegistry::RegisterTest(u"Alpha", &MakeAlpha);
  Vorn::TestRegistry::InstallRegisteredTests();
  const Completion completion = Completion::ForInstalledTests();
  Vorn::UnitTesting::Terminate();

  EXPECT_EQ(completion.Complete("").matches,
            (std::vector<std::string>{"exit", "help", "quit", "test.list", "test.run"}));
  EXPECT_EQ(completion.Complete("test.run al").replacement, "Alpha.");
  EXPECT_EQ(completion.Complete("test.run Alpha.").matches,
            std::vector<std::string>{"Alpha.Works"});
}

}  // namespace
