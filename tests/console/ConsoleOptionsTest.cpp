// vorn-console's command line: what each argument list runs, prints and exits with.
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConsoleOptions.h"

namespace {

using vorn_console::ConsoleOptions;
using vorn_console::ExitStatus;
using vorn_console::ParseOptions;

// What parsing writes to its output stream.
enum class Printed { kNothing, kUsage, kVersion };

// One command line and all that parsing it gives.
struct OptionsCase {
  // GoogleTest takes this as the test's name through the lambda at the end of the table, so it
  // must be unique in the table and hold only letters, digits and underscores.
  const char* name;
  std::vector<std::string> arguments;  // without the program's name
  // Modules and lines are compared only when parsing returns no status. The row Help expects no
  // lines although test.list comes before --help, and that difference is not checked.
  std::vector<std::string> modules;
  std::vector<std::string> lines;
  std::optional<ExitStatus> status;  // none: the console runs
  Printed out;
  // The line written to errors before the usage; empty: errors stays empty.
  std::string error;
};

// GoogleTest prints a failing row with this operator; without it the message would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& stream, const OptionsCase& options) {
  return stream << options.name;
}

// Returns what "--help" prints.
std::string Usage() {
  // The usage text comes from the parser itself, so no copy of it is kept here. A change in its
  // wording therefore passes these tests; they check only where and when it is printed.
  ConsoleOptions options;
  std::ostringstream out;
  std::ostringstream errors;
  ParseOptions({"vorn-console", "--help"}, options, out, errors);
  return out.str();
}

// Carries the row type to TEST_P and holds no state of its own.
class ParseOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(ParseOptionsTest, GivesTheModulesLinesTextsAndStatus) {
  const OptionsCase& expected = GetParam();
  // The parser expects the program's name first, as in argv, while the rows hold only what follows
  // it.
  std::vector<std::string> arguments = {"vorn-console"};
  arguments.insert(arguments.end(), expected.arguments.begin(), expected.arguments.end());
  ConsoleOptions options;
  std::ostringstream out;
  std::ostringstream errors;

  const std::optional<ExitStatus> status = ParseOptions(arguments, options, out, errors);

  EXPECT_EQ(status, expected.status);
  // Indexed by the value of Printed, so the order here must stay that of the enumerators: nothing
  // 0, usage 1, version 2. The version line is joined from adjacent literals, which needs
  // VORN_CONSOLE_VERSION to be a string literal.
  const std::string printed[] = {"", Usage(), "vorn-console " VORN_CONSOLE_VERSION "\n"};
  EXPECT_EQ(out.str(), printed[static_cast<int>(expected.out)]);
  // A row's error holds neither the line end nor the usage; both are added here. For --version=2
  // the stream must hold "vorn-console: --version takes no value", a line end and the whole usage.
  // For --help it must stay empty, since that usage goes to the other stream.
  EXPECT_EQ(errors.str(), expected.error.empty() ? "" : expected.error + "\n" + Usage());
  if (!status) {
    EXPECT_EQ(options.modules, expected.modules);
    EXPECT_EQ(options.lines, expected.lines);
  }
}

// Typed as ExitStatus so that the rows can hand them straight to the optional status; kError also
// serves the table of rejected values below.
const ExitStatus kOk = vorn_console::kExitOk;
const ExitStatus kError = vorn_console::kExitError;
const Printed kNothing = Printed::kNothing;

// Some rows turn on which argument swallows which. In "--module -- --module --help x" the first
// --module takes "--", so the options do not end there and --help becomes the second module. After
// a real "--", a second one is an ordinary line. "--module=a=b" splits at the first equals sign
// and gives the file "a=b". "-5" and a single "-" are lines, but "-v" is an unknown option.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseOptionsTest,
    ::testing::Values(
        OptionsCase{"Nothing", {}, {}, {}, std::nullopt, kNothing, ""},
        // Options and lines mix; each keeps its own order.
        OptionsCase{"ModulesAndLinesInterleaved",
                    {"--module", "a", "test.list", "--module=b", "test.run x"},
                    {"a", "b"},
                    {"test.list", "test.run x"},
                    std::nullopt,
                    kNothing,
                    ""},
        OptionsCase{"AfterTheEndOfOptionsEverythingIsALine",
                    {"test.list", "--", "--help", "--module", "a", "--"},
                    {},
                    {"test.list", "--help", "--module", "a", "--"},
                    std::nullopt,
                    kNothing,
                    ""},
        OptionsCase{"AModuleTakesTheNextArgumentWhateverItIs",
                    {"--module", "--", "--module", "--help", "x"},
                    {"--", "--help"},
                    {"x"},
                    std::nullopt,
                    kNothing,
                    ""},
        OptionsCase{"WordsThatAreNoOptionAreLines",
                    {"-", "", "-5", "/x", "a=b", "--module=a=b"},
                    {"a=b"},
                    {"-", "", "-5", "/x", "a=b"},
                    std::nullopt,
                    kNothing,
                    ""},
        OptionsCase{"Help", {"test.list", "--help", "--bogus"}, {}, {}, kOk, Printed::kUsage, ""},
        OptionsCase{"Version", {"--version", "--help"}, {}, {}, kOk, Printed::kVersion, ""},
        // Of the requests and usage errors, the first in the order given wins.
        OptionsCase{"UnknownOptionBeforeHelp",
                    {"--verbose", "--help", "--bogus"},
                    {},
                    {},
                    kError,
                    kNothing,
                    "vorn-console: unknown option --verbose"},
        OptionsCase{"UnknownShortOption",
                    {"x", "-v"},
                    {},
                    {},
                    kError,
                    kNothing,
                    "vorn-console: unknown option -v"},
        OptionsCase{"ModuleWithoutFile",
                    {"test.list", "--module"},
                    {},
                    {},
                    kError,
                    kNothing,
                    "vorn-console: --module needs a FILE"},
        OptionsCase{"ModuleWithAnEmptyFile",
                    {"--module="},
                    {},
                    {},
                    kError,
                    kNothing,
                    "vorn-console: --module needs a FILE"},
        OptionsCase{"UnknownOptionBeforeModuleWithoutFile",
                    {"--bogus", "--module"},
                    {},
                    {},
                    kError,
                    kNothing,
                    "vorn-console: unknown option --bogus"},
        OptionsCase{"FlagWithAValue",
                    {"--version=2", "--bogus"},
                    {},
                    {},
                    kError,
                    kNothing,
                    "vorn-console: --version takes no value"}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return info.param.name; });

// The run options as parsed: what every line of the session gets.
TEST(RunOptionsTest, GivesTheSelectionShardAndRepeat) {
  // Both streams are shared by all the parses in this test, so each later check that errors is
  // empty also covers the parses before it. The options object is a new one for each parse.
  ConsoleOptions options;
  std::ostringstream out;
  std::ostringstream errors;
  // Given twice, a value option takes the last value; --exclude takes each.
  EXPECT_EQ(ParseOptions({"vorn-console", "--exclude", "A.B", "--shard", "0/1", "--exact",
                          "--shard=2/7", "--repeat=5", "test.list", "--repeat", "3", "--retry", "0",
                          "--retry=2", "--exclude", "--x"},
                         options, out, errors),
            std::nullopt);
  EXPECT_EQ(errors.str(), "");
  EXPECT_TRUE(options.exact);
  // The last --exclude takes "--x" as its value although it begins like an option; read as an
  // option of its own it would end the parse with an error.
  EXPECT_EQ(options.excludes, (std::vector<std::string>{"A.B", "--x"}));
  // Stops the test when there is no shard, because the next lines dereference the optional.
  ASSERT_TRUE(options.shard);
  // From "--shard=2/7", which replaced the earlier 0/1. The index counts from 0, so with a count
  // of 7 it may be 0 to 6.
  EXPECT_EQ(options.shard->index, 2u);
  EXPECT_EQ(options.shard->count, 7u);
  EXPECT_EQ(options.repeat, 3u);
  EXPECT_EQ(options.retry, 2u);
  EXPECT_EQ(options.lines, std::vector<std::string>{"test.list"});
  // Neither of these was asked for, so the other options must leave them as they start.
  EXPECT_FALSE(options.listCases);
  EXPECT_TRUE(options.runCases.empty());

  // The listing for machines takes the one line as its path; --run-case takes each name.
  ConsoleOptions listing;
  // --exact may stand beside --list-cases, and the path is still accepted after "--".
  EXPECT_EQ(ParseOptions({"vorn-console", "--list-cases", "--exact", "--", "Parser"}, listing, out,
                         errors),
            std::nullopt);
  EXPECT_TRUE(listing.listCases);
  EXPECT_EQ(listing.lines, std::vector<std::string>{"Parser"});
  ConsoleOptions running;
  // Both spellings of the option add to one list in the order given. A name may hold a space,
  // being a single argument, and letters outside ASCII as long as they are valid UTF-8.
  EXPECT_EQ(ParseOptions({"vorn-console", "--run-case", "root.A b", "--run-case=root.\xc3\x9c"},
                         running, out, errors),
            std::nullopt);
  EXPECT_EQ(running.runCases, (std::vector<std::string>{"root.A b", "root.\xc3\x9c"}));
  EXPECT_EQ(errors.str(), "");

  ConsoleOptions selecting;
  // Patterns and tags are stored as typed: the leading minus, the brackets and the letter case are
  // all kept at this stage. "-*B*" follows --filter as its value and is not read as an option.
  EXPECT_EQ(ParseOptions({"vorn-console", "--filter", "A.*", "--tag=slow", "--filter", "-*B*",
                          "--exclude-tag", "[db]", "--tag", "Fast", "--filter=-C", "--shuffle",
                          "--seed", "7", "--seed=123456789"},
                         selecting, out, errors),
            std::nullopt);
  EXPECT_EQ(errors.str(), "");
  EXPECT_EQ(selecting.filters, (std::vector<std::string>{"A.*", "-*B*", "-C"}));
  EXPECT_EQ(selecting.tags, (std::vector<std::string>{"slow", "Fast"}));
  EXPECT_EQ(selecting.excludedTags, std::vector<std::string>{"[db]"});
  EXPECT_TRUE(selecting.shuffle);
  // The later --seed wins over 7. Nine digits are accepted here, while the ten digits of
  // 1234567890 are refused in the table below.
  EXPECT_EQ(selecting.seed, std::optional<std::size_t>(123456789));

  ConsoleOptions defaults;
  EXPECT_EQ(ParseOptions({"vorn-console"}, defaults, out, errors), std::nullopt);
  EXPECT_TRUE(defaults.filters.empty());
  EXPECT_TRUE(defaults.tags.empty());
  EXPECT_TRUE(defaults.excludedTags.empty());
  EXPECT_FALSE(defaults.shuffle);
  // The seed is an optional, so one that was not given stays distinct from a given 0.
  EXPECT_FALSE(defaults.seed);

  EXPECT_FALSE(defaults.exact);
  EXPECT_TRUE(defaults.excludes.empty());
  EXPECT_FALSE(defaults.shard);
  // The default is also the smallest count --repeat accepts, since 0 is a usage error; --retry
  // does accept 0.
  EXPECT_EQ(defaults.repeat, 1u);
  EXPECT_EQ(defaults.retry, 0u);
}

TEST(RunOptionsTest, RejectsValuesOutsideTheirRangeAsUsageErrors) {
  // Rows of arguments that must be refused. An index has to be below its count, so 3/3 fails, and
  // 0/0 fails because no index fits a count of 0. Signs, leading spaces and trailing parts are
  // refused rather than skipped. The later rows cover options that exclude each other, such as
  // --list-cases with --run-case.
  const struct {
    std::vector<std::string> arguments;
    // The text between "vorn-console: " and the line end. Control bytes and invalid bytes come
    // back escaped: the single byte 0xFF is shown as the four characters \xff, hence the doubled
    // backslashes in the rows.
    const char* error;
  } rows[] = {
      {{"--shard", "3/3"}, "--shard: '3/3' is not INDEX/COUNT with INDEX from 0 to COUNT - 1"},
      {{"--shard", "0/0"}, "--shard: '0/0' is not INDEX/COUNT with INDEX from 0 to COUNT - 1"},
      {{"--shard=1"}, "--shard: '1' is not INDEX/COUNT with INDEX from 0 to COUNT - 1"},
      {{"--shard", "-1/2"}, "--shard: '-1/2' is not INDEX/COUNT with INDEX from 0 to COUNT - 1"},
      {{"--shard", "0/2/3"}, "--shard: '0/2/3' is not INDEX/COUNT with INDEX from 0 to COUNT - 1"},
      {{"--shard", " 0/2"}, "--shard: ' 0/2' is not INDEX/COUNT with INDEX from 0 to COUNT - 1"},
      {{"--shard", "0/1234567890"},
       "--shard: '0/1234567890' is not INDEX/COUNT with INDEX from 0 to COUNT - 1"},
      {{"--shard"}, "--shard needs a INDEX/COUNT"},
      {{"--repeat", "0"}, "--repeat: '0' is not a count from 1"},
      {{"--repeat", "+2"}, "--repeat: '+2' is not a count from 1"},
      {{"--repeat"}, "--repeat needs a N"},
      {{"--retry", "-1"}, "--retry: '-1' is not a count"},
      {{"--retry=many"}, "--retry: 'many' is not a count"},
      {{"--exact=yes"}, "--exact takes no value"},
      {{"--exclude", "a\xff"}, "--exclude: 'a\\xff' is not valid UTF-8"},
      {{"--filter", "a\xff"}, "--filter: 'a\\xff' is not valid UTF-8"},
      {{"--filter"}, "--filter needs a PATTERN"},
      {{"--tag"}, "--tag needs a TAG"},
      {{"--seed", "-1"}, "--seed: '-1' is not a count"},
      {{"--seed", "1234567890"}, "--seed: '1234567890' is not a count"},
      {{"--shuffle=1"}, "--shuffle takes no value"},
      {{"--run-case", "root.a\xff"}, "--run-case: 'root.a\\xff' is not valid UTF-8"},
      {{"--run-case"}, "--run-case needs a NAME"},
      {{"--b\x1b[2Jogus"}, "unknown option --b\\x1b[2Jogus"},
      {{"--list-cases", "--run-case", "root.A"}, "--list-cases and --run-case do not go together"},
      {{"--list-cases", "A", "B"}, "--list-cases takes one PATH at most"},
      {{"--list-cases", "--", "a\x1b\xff"}, "'a\\x1b\\xff' is not valid UTF-8"},
      {{"--run-case", "root.A", "test.run"}, "--run-case takes no COMMAND-LINE"},
      {{"--watch", "--list-cases"}, "--watch runs COMMAND-LINEs only"},
      // The first fault or request in the order given wins.
      {{"--shard", "2/1", "--bogus"},
       "--shard: '2/1' is not INDEX/COUNT with INDEX from 0 to COUNT - 1"},
      {{"--repeat", "0", "--help"}, "--repeat: '0' is not a count from 1"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> arguments = {"vorn-console"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    // Names the row in a failure message by its last argument only, so the rows that end in --help
    // or --bogus show that word and not the faulty value.
    SCOPED_TRACE(arguments.back());
    ConsoleOptions options;
    std::ostringstream out;
    std::ostringstream errors;
    EXPECT_EQ(ParseOptions(arguments, options, out, errors), kError);
    // This matters most for the row "--repeat 0 --help": the fault comes first, so the help
    // request after it must not print the usage here.
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(errors.str(), std::string("vorn-console: ") + row.error + "\n" + Usage());
  }
}

}  // namespace
