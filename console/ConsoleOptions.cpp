// Parsing vorn-console's command line with CLI11; the texts it prints are the console's own.
#include "ConsoleOptions.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <utility>

#include <tessil/UTF16String.h>

#include <CLI/CLI.hpp>
#include "EscapedText.h"

#ifndef VORN_CONSOLE_VERSION
#error "VORN_CONSOLE_VERSION must be defined as the project's version"
#endif

namespace vorn_console {
namespace {

// Turns the program's arguments into a ConsoleOptions, or into a status to exit with and the text
// that explains it. DeclareOptions ties each option to its field, CLI11 walks the arguments, and
// ParseOptions then checks what CLI11 cannot: unknown options, combinations that do not go
// together, and the count of --slowest. Options checked as they are met report the first fault in
// the order given; other checks run after the last argument is read. Faults end in UsageError,
// which adds this hand-written usage text, so a change to the declared options has to be made here
// too.
const char kUsage[] =
    "usage: vorn-console [--module FILE]... [--junit FILE] [--slowest N] [--allow-empty]\n"
    "                    [--no-progress] [--strict] [--history FILE | --no-history]\n"
    "                    [--timeout N] [--keep-going] [--no-supervise] [RUN-OPTION]...\n"
    "                    [--] [COMMAND-LINE]...\n"
    "       vorn-console --watch --module FILE... [RUN-OPTION]... [--] COMMAND-LINE...\n"
    "       vorn-console --module FILE... --list-cases [RUN-OPTION]... [--] [PATH]\n"
    "       vorn-console --module FILE... [--junit FILE] [RUN-OPTION]... --run-case NAME...\n"
    "\n"
    "Loads each test module in the order given, installs the tests they registered, then runs\n"
    "each COMMAND-LINE as one console line, in order; with none, reads lines from standard input.\n"
    "Lines such as \"test.list PATH\" and \"test.run PATH\"; \"help\" lists the commands.\n"
    "\n"
    "  --module FILE  load the test module FILE\n"
    "  --junit FILE   at the end, write every run line's results to FILE as JUnit XML\n"
    "  --slowest N    after each run line, list its N slowest tests on standard error\n"
    "  --allow-empty  a run line whose path selects no test is not an error\n"
    "  --no-progress  no progress line on standard error (shown only when standard error is\n"
    "                 a terminal and standard output is not)\n"
    "  --strict       two tests with the same qualified name stop the console (exit status 2)\n"
    "                 instead of a warning on standard error\n"
    "  --timeout N    a test that runs longer than N seconds ends the session: it is named on\n"
    "                 standard error and in the report, and the status is 5\n"
    "  --keep-going   an error (an exception, a crash, a timeout) fails its test only: the\n"
    "                 run goes on with the next test, in a new test process after a crash\n"
    "                 or a timeout\n"
    "  --no-supervise\n"
    "                 run the session in this process (see Supervision below)\n"
    "  --version      print the version\n"
    "  --list-cases   for machines: instead of running lines, write the tests that PATH\n"
    "                 selects (all without PATH), one JSON object a line, with each one's\n"
    "                 qualified name, its file and line where known, and its tags\n"
    "  --run-case NAME\n"
    "                 instead of running lines, run the test named NAME exactly\n"
    "                 (root.Parser.Max); repeatable: all the names' tests run as one run line\n"
    "\n"
    "Run options, for every \"test.list\" and \"test.run\" line:\n"
    "  --exact              a path selects whole name segments only: Parser.Max selects\n"
    "                       Parser.Max and the tests below it, not Parser.MaxLength\n"
    "  --exclude PATH       leaves out the tests that PATH selects (repeatable)\n"
    "  --filter PATTERN     keeps the tests whose name PATTERN matches (repeatable: any of them):\n"
    "                       * stands for any text, ? for one character, A to Z match a to z;\n"
    "                       a pattern matches a test's name, or the name of a suite above it,\n"
    "                       written as a line's path is (Parser.*) or from root (root.Parser.*);\n"
    "                       a leading - leaves out the tests the rest of it matches\n"
    "  --tag TAG            keeps the tests that carry TAG (repeatable: any of them)\n"
    "  --exclude-tag TAG    leaves out the tests that carry TAG (repeatable)\n"
    "  --shard INDEX/COUNT  deals the selected tests out in turn over COUNT shards and keeps\n"
    "                       those of shard INDEX, counted from 0\n"
    "  --shuffle            runs the tests of each \"test.run\" line in a random order, across\n"
    "                       the line, a new one for every run; the seed goes to standard error\n"
    "                       and into the report\n"
    "  --seed N             shuffles with the seed N, a count: the same seed, the same orders;\n"
    "                       the session's Kth run (from 0) draws its order from N + K\n"
    "  --repeat N           runs each \"test.run\" line N times\n"
    "  --retry N            runs a test that failed by a check again, alone, up to N times,\n"
    "                       each time a block of its own; one that then passes is reported as\n"
    "                       flaky on standard error and counts as passed; a test that ended\n"
    "                       the run with an error is not run again\n"
    "  --jobs N             runs the tests of each \"test.run\" line in N processes at once,\n"
    "                       forked after the modules are installed; 0: one per processor;\n"
    "                       the output, the report and the status are those of a serial run\n"
    "  --include-disabled   takes the disabled tests too (VORN_DISABLED_TEST and its kin)\n"
    "\n"
    "A line's path selects first; then --exact, --exclude, --filter, --tag and --exclude-tag\n"
    "each leave out tests; the host's filter; then --shard deals out what is left, and\n"
    "--shuffle orders what a shard keeps.\n"
    "\n"
    "Started by a test runner that sets them (Bazel does): TEST_TOTAL_SHARDS and\n"
    "TEST_SHARD_INDEX shard as --shard does, and TEST_SHARD_STATUS_FILE is touched;\n"
    "XML_OUTPUT_FILE names the report as --junit does; TEST_PREMATURE_EXIT_FILE is created\n"
    "at the start and removed at a normal end; TESTBRIDGE_TEST_ONLY (--test_filter) filters\n"
    "as --filter does, with patterns separated by : and those after the first - leaving tests\n"
    "out: Parser.*:Lexer.*-*Slow*; the session ends with status 5 once it has run TEST_TIMEOUT\n"
    "seconds. --shard, --junit and --filter win over them. The report's path is made\n"
    "absolute at the start; only a regular file is replaced (a symbolic link's target is\n"
    "written), and a folder, a device or a FIFO is an error before anything runs.\n"
    "\n"
    "Supervision: unless at a terminal, the session runs in a test process of its own, and this\n"
    "one, which the tests cannot reach, writes the report and decides the status, however the\n"
    "test process ends. SIGPIPE is ignored: a closed output is reported like any failed write.\n"
    "\n"
    "At a terminal, lines can be edited and completed with Tab, and the history is kept in\n"
    "$XDG_STATE_HOME/vorn-console/history (~/.local/state/vorn-console/history without it) or in\n"
    "--history FILE; --no-history keeps it for the session only.\n"
    "\n"
    "--watch runs the COMMAND-LINEs in a new process, then again each time a module changes,\n"
    "until Ctrl-C.\n"
    "\n"
    "Exit status: 0 when every line ran and no test failed, 1 when a run reported a failed\n"
    "test, 2 for a usage error, a module that cannot be loaded, an unknown command, an\n"
    "error that left a command, a command that left the output stream failed, or a report\n"
    "that cannot be written, 3 when a run line's path selected no test, 4 when the test\n"
    "process ended before its session did (it exited, or a signal other than a crash ended it),\n"
    "5 when a test ran past --timeout or the session past TEST_TIMEOUT. Where several\n"
    "apply, 2 wins over 1, and 1 over 3. At a terminal only the last command carried out\n"
    "counts, and with --watch the last round. A test process that crashed, and a console\n"
    "stopped by SIGTERM, SIGINT or SIGHUP, end by the same signal once the report is written.\n";

// The pieces are joined as adjacent string literals, so VORN_CONSOLE_VERSION has to be defined as
// a quoted string, not a bare number.
const char kVersionLine[] = "vorn-console " VORN_CONSOLE_VERSION "\n";

// What the command line asks for: a run, or a text printed instead of one.
enum class Request { kRun, kHelp, kVersion };

// Returns the first argument that CLI11 set aside as an unknown option so far. It also sets aside
// the "--" that ends the options, which is none.
std::optional<std::string> FirstUnknownOption(const CLI::App& app) {
  // remaining() returns a vector by value. The loop keeps that temporary alive until it ends, so
  // moving a string out of it takes nothing from app, and a later call finds the same extras
  // again.
  for (std::string& extra : app.remaining()) {
    if (extra != "--") return std::move(extra);
  }
  // Words that are not options go to the COMMAND-LINE positional and not to the extras, which is
  // why everything but "--" counts as an unknown option here.
  return std::nullopt;
}

// Returns a check that rejects a value that accepts refuses, saying "'VALUE' is not WHAT".
CLI::Validator Wants(const std::string& what, bool (*accepts)(const std::string&)) {
  // The empty description matters: CLI11 appends a validator's description to the option's type
  // name, and Describe prints that name in messages such as "--timeout needs a N".
  return CLI::Validator(
      [what, accepts](const std::string& value) {
        // For CLI11 an empty string means the value is accepted, and any other string is the error
        // message. With "3/3" for --shard the text reads "'3/3' is not INDEX/COUNT with INDEX from
        // 0 to COUNT - 1".
        return accepts(value) ? std::string() : "'" + EscapedText(value) + "' is not " + what;
      },
      "");
}

// Only the success of the conversion counts and the UTF-16 text is dropped. ConsoleSession
// converts names and paths again later without looking at the result, so they have to be checked
// before they get there.
bool IsUtf8(const std::string& text) {
  UTF16String wide;
  return tessil::utility::UTF8ToUTF16(text, wide);
}

// Wants takes a plain function pointer that answers yes or no, so this and the next two functions
// wrap the parsers. The store callback then parses the same text a second time to get the value.
bool IsShard(const std::string& text) { return ParseShard(text).has_value(); }

bool IsCount(const std::string& text) { return ParseCount(text).has_value(); }

// Serves --timeout as well as --repeat. Zero has to be refused for both: zero repeats would run
// nothing, and zero in timeoutSeconds stands for no limit.
bool IsRepeat(const std::string& text) {
  const std::optional<std::size_t> count = ParseCount(text);
  return count && *count > 0;
}

// Declares the option name on app: it takes one value named typeName, which accepts admits (else
// "'VALUE' is not WHAT"); store keeps it, the last one given. Checked where it stands, so that
// the first fault or request in the order given wins.
void AddChecked(CLI::App& app, const std::string& name, const std::string& typeName,
                const std::string& what, bool (*accepts)(const std::string&),
                std::function<void(const std::string&)> store) {
  // CLI11 runs the check before it calls store, so a store callback may dereference the parser's
  // result without testing it. With trigger_on_parse both happen at each occurrence: "--seed x
  // --seed 3" fails at x, although the later value would be valid.
  app.add_option_function<std::string>(name, std::move(store))
      ->type_name(typeName)
      ->check(Wants(what, accepts))
      ->trigger_on_parse();
}

// Declares the console's options on app, each filling its field of options. An option that takes
// a value names it with type_name, which the usage error for a missing value repeats.
void DeclareOptions(CLI::App& app, ConsoleOptions& options, Request& request) {
  // "--help" and "--version" end the parse where they stand, unless an unknown option came
  // before them: of the requests and faults, the first in the order given wins.
  const auto stopFor = [&app, &request](Request stop) {
    // The returned callback outlives this call, so it copies stop and refers only to app and
    // request, which the caller keeps alive until the parse is over.
    return [&app, &request, stop](std::int64_t) {
      // Returning without a throw lets the parse go on. ParseOptions then finds the unknown option
      // and reports it instead of printing the help or the version.
      if (FirstUnknownOption(app)) return;
      request = stop;
      throw CLI::Success();
    };
  };
  // Without trigger_on_parse CLI11 would call this only after reading all the arguments, and a
  // fault further on would win. As it is, "--help --timeout 0" prints the help, because the throw
  // comes before --timeout is read.
  app.add_flag_function("--help", stopFor(Request::kHelp))
      ->trigger_on_parse()
      ->disable_flag_override();
  app.add_flag_function("--version", stopFor(Request::kVersion))
      ->trigger_on_parse()
      ->disable_flag_override();
  // A vector option would otherwise go on taking the words that follow it. With
  // allow_extra_args(false) each --module takes one value, so in "--module a.so test.list" the
  // second word stays a console line.
  app.add_option("--module", options.modules)->type_name("FILE")->allow_extra_args(false);
  // Given twice, a value option takes the last value, as a later option overrides an earlier one.
  app.add_option("--junit", options.junitPath)
      ->type_name("FILE")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->allow_extra_args(false);
  // Kept as text here and read as a count at the end of ParseOptions. Only the last value is
  // therefore judged, and a bad one is reported after the faults of the parse and of the option
  // combinations.
  app.add_option("--slowest", options.slowest)
      ->type_name("N")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->allow_extra_args(false);
  // disable_flag_override makes CLI11 reject a value that contradicts the flag, such as
  // "--allow-empty=false". Describe turns that into "--allow-empty takes no value".
  app.add_flag("--allow-empty", options.allowEmpty)->disable_flag_override();
  app.add_flag("--no-progress", options.noProgress)->disable_flag_override();
  app.add_flag("--no-supervise", options.noSupervise)->disable_flag_override();
  app.add_flag("--keep-going", options.keepGoing)->disable_flag_override();
  // IsRepeat has already refused text that is no count, and 0, so the dereference is valid and a
  // given timeout is at least 1 second.
  AddChecked(app, "--timeout", "N", "a count of seconds from 1", IsRepeat,
             [&options](const std::string& text) { options.timeoutSeconds = *ParseCount(text); });
  app.add_option("--history", options.historyFile)
      ->type_name("FILE")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->allow_extra_args(false);
  app.add_flag("--no-history", options.noHistory)->disable_flag_override();
  app.add_flag("--watch", options.watch)->disable_flag_override();
  app.add_flag("--exact", options.exact)->disable_flag_override();
  app.add_flag("--list-cases", options.listCases)->disable_flag_override();
  // Each name needs its own --run-case. In "--run-case root.A root.B" the second word becomes a
  // console line, which ParseOptions then refuses.
  app.add_option("--run-case", options.runCases)
      ->type_name("NAME")
      ->allow_extra_args(false)
      ->check(Wants("valid UTF-8", IsUtf8));
  app.add_flag("--include-disabled", options.includeDisabled)->disable_flag_override();
  app.add_flag("--strict", options.strict)->disable_flag_override();
  app.add_option("--exclude", options.excludes)
      ->type_name("PATH")
      ->allow_extra_args(false)
      ->check(Wants("valid UTF-8", IsUtf8));
  app.add_option("--filter", options.filters)
      ->type_name("PATTERN")
      ->allow_extra_args(false)
      ->check(Wants("valid UTF-8", IsUtf8));
  app.add_option("--tag", options.tags)->type_name("TAG")->allow_extra_args(false);
  app.add_option("--exclude-tag", options.excludedTags)->type_name("TAG")->allow_extra_args(false);
  app.add_flag("--shuffle", options.shuffle)->disable_flag_override();
  // Sets the seed only and leaves options.shuffle as it was, so whoever reads the options has to
  // take a seed as a request to shuffle. The field is optional because 0 is a valid seed and
  // differs from none given.
  AddChecked(app, "--seed", "N", "a count", IsCount,
             [&options](const std::string& text) { options.seed = ParseCount(text); });
  AddChecked(app, "--shard", "INDEX/COUNT", "INDEX/COUNT with INDEX from 0 to COUNT - 1", IsShard,
             [&options](const std::string& text) { options.shard = ParseShard(text); });
  AddChecked(app, "--repeat", "N", "a count from 1", IsRepeat,
             [&options](const std::string& text) { options.repeat = *ParseCount(text); });
  // Zero is accepted here and for --jobs, unlike --repeat: no retries in the one case, one process
  // per processor in the other.
  AddChecked(app, "--retry", "N", "a count", IsCount,
             [&options](const std::string& text) { options.retry = *ParseCount(text); });
  AddChecked(app, "--jobs", "N", "a count", IsCount,
             [&options](const std::string& text) { options.jobs = *ParseCount(text); });

  // This positional collects the words that belong to no option, in the order given, also when
  // options stand between them. Each argument is one whole console line, so "test.run Parser" has
  // to reach the program as a single argument.
  app.add_option("COMMAND-LINE", options.lines);
}

// Tells in the console's words what CLI11 rejected in argument, the one it was parsing: an
// option without the value it takes, or a flag with one. Anything else in CLI11's words.
std::string Describe(const CLI::App& app, const CLI::ParseError& error,
                     const std::string& argument) {
  // For "--strict=no" equals is 8, and the first 8 characters give the option's name, "--strict".
  // Without a "=" it is npos, and substr then takes the whole argument.
  const std::size_t equals = argument.find('=');
  const CLI::Option* option = argument.compare(0, 2, "--") == 0
                                  ? app.get_option_no_throw(argument.substr(0, equals))
                                  : nullptr;
  // An argument that names no declared option, or an error of another kind such as a failed check,
  // falls through to CLI11's own message.
  if (option != nullptr && dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    // CLI11 gives a flag 0 as the most items it expects, which tells flags from options that take
    // a value.
    const bool takesValue = option->get_items_expected_max() > 0;
    // A "=" with nothing after it counts as no value, so a rejected "--junit=" is described as
    // "--junit needs a FILE".
    const bool givenValue = equals != std::string::npos && equals + 1 < argument.size();
    if (takesValue && !givenValue) {
      return option->get_name() + " needs a " + option->get_type_name();
    }
    if (!takesValue && givenValue) return option->get_name() + " takes no value";
  }
  return error.what();
}

// The returned status converts to the optional that ParseOptions returns, so a caller can report
// and stop in one return statement.
ExitStatus UsageError(std::ostream& errors, const std::string& message) {
  // The message may quote an argument as it was given; what is escaped already stays as it is.
  errors << "vorn-console: " << EscapedText(message) << "\n" << kUsage;
  return kExitError;
}

}  // namespace

// Digits are added from the left: "42" gives 4, then 4 * 10 + 2 = 42. The limit of nine characters
// keeps the largest result at 999999999, which fits even a 32-bit size_t, so the sum cannot
// overflow. Leading zeros use up characters too: "007" is 7, but ten digits are refused whatever
// their value. Signs, spaces and empty text give nothing.
std::optional<std::size_t> ParseCount(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::size_t count = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    count = count * 10 + static_cast<std::size_t>(digit - '0');
  }
  return count;
}

// Splits at the first slash: "1/3" gives index 1 of 3, while "1/2/3" fails because "2/3" is not
// all digits.
std::optional<Shard> ParseShard(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::optional<std::size_t> index = ParseCount(text.substr(0, slash));
  const std::optional<std::size_t> count = ParseCount(text.substr(slash + 1));
  // Index below count also rules out a count of 0, since "0/0" fails the comparison. A Shard
  // returned from here therefore has a count of at least 1.
  if (!index || !count || *index >= *count) return std::nullopt;
  return Shard{*index, *count};
}

std::optional<ExitStatus> ParseOptions(const std::vector<std::string>& arguments,
                                       ConsoleOptions& options, std::ostream& out,
                                       std::ostream& errors) {
  CLI::App app("", "vorn-console");
  // The usage above is the console's help, and it reports unknown options itself. An argument
  // such as "/x" is a console line on every platform.
  app.set_help_flag();
  app.allow_extras();
  app.allow_windows_style_options(false);
  // Only the callbacks of --help and --version change this, right before they throw. They hold a
  // reference to it, so it has to live as long as the parse.
  Request request = Request::kRun;
  // Comes after set_help_flag(), which removes CLI11's built-in --help. With that still in place,
  // declaring the console's own --help would throw because the name is taken.
  DeclareOptions(app, options, request);

  // CLI11 takes the arguments last first, without the program's name, and removes each one it
  // parses: what is left when it throws is what follows the argument it rejected.
  std::vector<std::string> unparsed(arguments.rbegin(), arguments.rend());
  if (!unparsed.empty()) unparsed.pop_back();
  try {
    app.parse(unparsed);
  } catch (const CLI::Success&) {
    // CLI::Success derives from CLI::ParseError, so its handler has to stand first, or a request
    // for help would be reported as a usage error. Only the two request callbacks throw it, so a
    // request that is not kHelp is kVersion here.
    out << (request == Request::kHelp ? kUsage : kVersionLine);
    return kExitOk;
  } catch (const CLI::ParseError& error) {
    // An unknown option only gets set aside and does not stop the parse, so one found now was met
    // before the parse stopped and takes precedence over the fault that stopped it.
    if (auto unknown = FirstUnknownOption(app))
      return UsageError(errors, "unknown option " + *unknown);
    // For "vorn-console --strict=no test.list" one argument is left when CLI11 throws, so the
    // index is 3 - 1 - 1 = 1, which is "--strict=no". A check that runs after all arguments are
    // read leaves none, and this is then simply the last argument; Describe falls back to CLI11's
    // message, which names the option itself.
    const std::string& rejected = arguments[arguments.size() - 1 - unparsed.size()];
    return UsageError(errors, Describe(app, error, rejected));
  }
  // A parse without errors may still have set unknown options aside, and a --help or --version
  // after one of them was passed over for this report.
  if (auto unknown = FirstUnknownOption(app))
    return UsageError(errors, "unknown option " + *unknown);
  if (options.listCases && !options.runCases.empty()) {
    return UsageError(errors, "--list-cases and --run-case do not go together");
  }
  // With --list-cases the positional words are not console lines: the single one allowed is the
  // path whose tests are listed.
  if (options.listCases && options.lines.size() > 1) {
    return UsageError(errors, "--list-cases takes one PATH at most");
  }
  // The positional has no check of its own, because RunLine reports a console line that is not
  // valid UTF-8 when its turn comes. A path for --list-cases does not go through RunLine, so it is
  // checked here.
  if (options.listCases && !options.lines.empty() && !IsUtf8(options.lines.front())) {
    return UsageError(errors, "'" + EscapedText(options.lines.front()) + "' is not valid UTF-8");
  }
  if (!options.runCases.empty() && !options.lines.empty()) {
    return UsageError(errors, "--run-case takes no COMMAND-LINE");
  }
  // Reached only when --list-cases and --run-case are not both given, so at most one of the two is
  // set here.
  if ((options.listCases || !options.runCases.empty()) && options.watch) {
    return UsageError(errors, "--watch runs COMMAND-LINEs only");
  }
  // Without --slowest the text is empty and slowestCount keeps its 0. "--slowest 0" is accepted
  // and gives the same count.
  if (!options.slowest.empty()) {
    const std::optional<std::size_t> count = ParseCount(options.slowest);
    if (!count) return UsageError(errors, "--slowest needs a count N");
    options.slowestCount = *count;
  }
  // Nothing returned means the console goes on with options. Each earlier return has already
  // written its text, so the caller has only to exit with the status.
  return std::nullopt;
}

}  // namespace vorn_console
