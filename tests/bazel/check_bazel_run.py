#!/usr/bin/env python3
"""The two halves of the Bazel leg of CI that are not Bazel itself.

check_bazel_run.py readme README.md FOLDER
    Writes the README's Bazel workspace into FOLDER: each fenced block after a marker
    "<!-- bazel: NAME -->" becomes the file FOLDER/NAME, as written.

check_bazel_run.py filter
    Prints FILTER.

check_bazel_run.py exports CMAKE_FILE BAZEL_FILE [CMAKE_FILE BAZEL_FILE]...
    Checks that each file the Bazel build made exports the symbols the CMake build's exports:
    the defined global symbols of their dynamic symbol tables, less what the linker defines of
    its own and copies of other libraries' data.

check_bazel_run.py check EVENTS TESTLOGS BIN [--filtered] LABEL...
    Checks what `bazel test` left: EVENTS is its --build_event_json_file, TESTLOGS and BIN its
    bazel-testlogs and bazel-bin folders, each LABEL a test it ran, one of EXPECTED below (with
    --filtered: one of FILTERED, run with --test_filter=FILTER). For each
    it checks the status Bazel gave the test and its test.xml files: the shards' cases together are
    the cases the test's module lists for the test's lines, each exactly once, the shards share
    them out evenly, and exactly the expected cases failed or crashed; each shard touched its
    status file, and left its premature-exit file exactly when its run ended abnormally. The
    listing comes from the built vorn-console on the built module.
"""

import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

# The framework's repository, as the README's WORKSPACE names it.
REPOSITORY = "@vorn_unit_testing"


class Expected:
    """What one test should end with.

    status: Bazel's overall status of the test, or a tuple of those it may be.
    selection: the console arguments that list the test's cases (its args and --list-cases PATH).
    outcomes: the cases (display names) that do not pass, each with what its <testcase> holds in
        the final test.xml: "failure" or "error:TYPE", or a tuple of those it may hold.
    first_attempt: the same for the first attempt's report, for a test Bazel ran again.
    log_line: a line the test's test.log must hold.
    """

    def __init__(self, status, selection, outcomes, first_attempt=None, log_line=None):
        self.status = status
        self.selection = selection
        self.outcomes = outcomes
        self.first_attempt = first_attempt
        self.log_line = log_line


EXPECTED = {
    # The README's workspace.
    "//:squares_tests": Expected("FAILED", ["--list-cases"], {"Squares.seven": "failure"}),
    "//:squares_but_seven": Expected(
        "PASSED", ["--exclude", "Squares.seven", "--list-cases", "Squares"], {}),
    # This repository's example and its Bazel checks, from the README's workspace.
    REPOSITORY + "//examples:example_tests": Expected("PASSED", ["--list-cases"], {}),
    REPOSITORY + "//tests/bazel:fails_tests": Expected(
        "FAILED", ["--list-cases", "Fails"], {"Fails.Wrong": "failure"}),
    REPOSITORY + "//tests/bazel:flaky_tests": Expected(
        "FLAKY", ["--list-cases", "Flaky"], {}, first_attempt={"Flaky.Once": "failure"}),
    REPOSITORY + "//tests/bazel:crashes_tests": Expected(
        "FAILED", ["--list-cases", "Crashes"], {"Crashes.Segv": "error:crash"}),
    # Bazel's timeout starts before the console's TEST_TIMEOUT deadline does, so Bazel's SIGTERM
    # comes first: the console stops the hung case, reports it and every other case, and Bazel
    # says TIMEOUT. Should the console's deadline come first, the case times out and the test
    # fails.
    REPOSITORY + "//tests/bazel:hangs_tests": Expected(
        ("TIMEOUT", "FAILED"), ["--list-cases", "Hangs"],
        {"Hangs.Sleeps": ("error:interrupted", "error:timeout")}),
    # Each console line is one argument however it is written: the heading of the listing
    # repeats the line's path as the console got it.
    REPOSITORY + "//tests/bazel:quoting_tests": Expected(
        "PASSED", ["--list-cases", "Fails.One"], {},
        log_line='Installed tests (It\'s "a b"  $HOME \\ \t|;):'),
    # The example from the same sources as an archive.
    "@vorn_archive//examples:example_tests": Expected("PASSED", ["--list-cases"], {}),
}

# The same tests run again with --test_filter=FILTER.
FILTER = "Squares.*:Parser.Limits.*-Squares.seven"
FILTERED = {
    "//:squares_tests": Expected("PASSED", ["--exclude", "Squares.seven", "--list-cases"], {}),
    REPOSITORY + "//examples:example_tests": Expected(
        "PASSED", ["--list-cases", "Parser.Limits"], {}),
}


def one_of(expected):
    return expected if isinstance(expected, tuple) else (expected,)


def write_readme_workspace(readme, folder):
    text = open(readme, encoding="utf-8").read()
    blocks = re.findall(r"<!-- bazel: (\S+) -->\n```[a-z]*\n(.*?)```\n", text, re.S)
    if not blocks:
        sys.exit("the README has no block marked <!-- bazel: NAME -->")
    for name, content in blocks:
        with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
            out.write(content)
        print(f"README's {name} written")


def statuses(events):
    found = {}
    with open(events, encoding="utf-8") as stream:
        for line in stream:
            event = json.loads(line)
            if "testSummary" in event:
                found[event["id"]["testSummary"]["label"]] = event["testSummary"]["overallStatus"]
    return found


def package_path(label):
    """The folder of label's outputs below bazel-bin or bazel-testlogs, and its name."""
    repository, _, rest = label.partition("//")
    package, _, name = rest.partition(":")
    parts = []
    if repository and repository != "@":
        parts += ["external", repository.lstrip("@")]
    if package:
        parts.append(package)
    return os.path.join(*parts) if parts else "", name


def listed_cases(bin_folder, label, selection):
    package, name = package_path(label)
    # The console of the repository the test's module was built against.
    repository = label.partition("//")[0] or REPOSITORY
    console_package, _ = package_path(repository + "//console:vorn-console")
    console = os.path.join(bin_folder, console_package, "vorn-console")
    module = os.path.join(bin_folder, package, "lib" + name + ".so")
    run = subprocess.run([console, "--module", module] + selection,
                         capture_output=True, text=True, check=False)
    if run.returncode != 0:
        raise AssertionError(f"listing {label} ended with {run.returncode}: {run.stderr}")
    # One JSON object per line, one line per case.
    return [json.loads(line)["display"] for line in run.stdout.splitlines()]


def report_cases(path):
    """The cases of one test.xml, in order, each with what it holds: "", "failure", "error:TYPE"."""
    cases = []
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        # A report that Bazel wrote itself, for a test that left none, has no classname.
        name = case.get("name", "")
        if case.get("classname"):
            name = case.get("classname") + "." + name
        if name.startswith("root."):
            name = name[len("root."):]
        outcome = ""
        if case.find("failure") is not None:
            outcome = "failure"
        elif case.find("error") is not None:
            outcome = "error:" + case.find("error").get("type", "")
        elif case.find("skipped") is not None:
            outcome = "skipped"
        cases.append((name, outcome))
    return cases


def shard_reports(folder, report_name):
    shards = sorted((entry for entry in os.listdir(folder) if entry.startswith("shard_")),
                    key=lambda entry: int(entry.split("_")[1]))
    if not shards:
        return [os.path.join(folder, report_name)]
    return [os.path.join(folder, shard, report_name) for shard in shards]


# The errors with which a shard's run does not end normally: its premature-exit file stays.
ABNORMAL_ENDS = ("error:crash", "error:interrupted", "error:timeout")


def check_markers(label, report, cases, sharded, problems):
    """The files beside one shard's test.xml that say how the console's run ended.

    The console touches the shard status file (test.shard) when it runs a shard, creates the
    premature-exit file (test.exited_prematurely) at its start and removes it at a normal end.
    Bazel creates neither.
    """
    folder = os.path.dirname(report)
    if sharded and not os.path.exists(os.path.join(folder, "test.shard")):
        problems.append(f"{label}: the console did not touch {folder}/test.shard")
    abnormal = any(outcome in ABNORMAL_ENDS for _, outcome in cases)
    if os.path.exists(os.path.join(folder, "test.exited_prematurely")) != abnormal:
        problems.append(f"{label}: {folder}/test.exited_prematurely is "
                        f"{'missing' if abnormal else 'left'} after a run that ended "
                        f"{'abnormally' if abnormal else 'normally'}")


def check_reports(label, reports, listing, outcomes, problems):
    every = []
    sizes = []
    for report in reports:
        if not os.path.exists(report):
            problems.append(f"{label}: no {report}")
            return
        cases = report_cases(report)
        check_markers(label, report, cases, len(reports) > 1, problems)
        sizes.append(len(cases))
        every += cases
    names = [name for name, _ in every]
    if sorted(names) != sorted(listing) or len(set(names)) != len(names):
        problems.append(f"{label}: the reports hold {sorted(names)}, the module lists "
                        f"{sorted(listing)}")
    if len(reports) > 1 and max(sizes) - min(sizes) > 1:
        problems.append(f"{label}: the shards ran {sizes} cases, not an even share")
    found = {name: outcome for name, outcome in every if outcome}
    if found.keys() != outcomes.keys() or any(
            found[name] not in one_of(outcomes[name]) for name in found):
        problems.append(f"{label}: the cases that did not pass are {found}, not {outcomes}")


def check(events, testlogs, bin_folder, table, labels):
    problems = []
    found = statuses(events)
    for label in labels:
        expected = table[label]
        if found.get(label) not in one_of(expected.status):
            problems.append(f"{label}: Bazel says {found.get(label)}, not {expected.status}")
        package, name = package_path(label)
        folder = os.path.join(testlogs, package, name)
        try:
            listing = listed_cases(bin_folder, label, expected.selection)
        except AssertionError as problem:
            problems.append(str(problem))
            continue
        if not listing:
            problems.append(f"{label}: the module lists no case")
        check_reports(label, shard_reports(folder, "test.xml"), listing, expected.outcomes,
                      problems)
        if expected.first_attempt is not None:
            reports = [os.path.join(os.path.dirname(report), "test_attempts", "attempt_1.xml")
                       for report in shard_reports(folder, "test.xml")]
            retried = [report for report in reports if os.path.exists(report)]
            if len(retried) != 1:
                problems.append(f"{label}: {len(retried)} shards were run again, not one")
            else:
                cases = dict(report_cases(retried[0]))
                failed = {case: outcome for case, outcome in cases.items() if outcome}
                if failed != expected.first_attempt:
                    problems.append(f"{label}: the first attempt's failures are {failed}, not "
                                    f"{expected.first_attempt}")
        if expected.log_line is not None:
            with open(os.path.join(folder, "test.log"), encoding="utf-8") as log:
                if expected.log_line not in log.read().splitlines():
                    problems.append(f"{label}: its test.log has no line {expected.log_line!r}")
        print(f"{label}: {found.get(label)}, {len(listing)} cases checked")
    for problem in problems:
        print("FAILED: " + problem, file=sys.stderr)
    return 1 if problems else 0


# What gold, Bazel's linker, puts in a dynamic symbol table and ld.bfd does not: the linker's
# own symbols, and a program's unique copies of the C++ library's inline variables (std::nullopt,
# locale facet ids), which bfd exports only where a shared library uses them.
LINKER_SYMBOLS = {"__bss_start", "_edata", "_end"}
STD_PREFIXES = ("_ZSt", "_ZNSt", "_ZZNSt", "_ZGVNSt", "_ZGVZNSt")


def exported_symbols(path):
    """The symbols path exports: defined, global (an upper-case type, or u for unique) and its
    own (a name@VERSION is a copy of another library's data, made for the program)."""
    run = subprocess.run(["nm", "-D", "--defined-only", path], capture_output=True, text=True,
                         check=True)
    symbols = set()
    for line in run.stdout.splitlines():
        kind, name = line.split()[-2:]
        if not (kind.isupper() or kind == "u") or "@" in name or name in LINKER_SYMBOLS:
            continue
        if kind == "u" and name.startswith(STD_PREFIXES):
            continue
        symbols.add(name)
    return symbols


def check_exports(pairs):
    problems = []
    for cmake_file, bazel_file in pairs:
        cmake, bazel = exported_symbols(cmake_file), exported_symbols(bazel_file)
        name = os.path.basename(bazel_file)
        if cmake == bazel:
            print(f"{name}: {len(bazel)} exported symbols, as in the CMake build")
        for what, symbols in (("only the CMake build's", cmake - bazel),
                              ("only the Bazel build's", bazel - cmake)):
            if symbols:
                problems.append(f"{name}: {len(symbols)} symbols exported by {what}: "
                                + " ".join(sorted(symbols)[:10]))
    for problem in problems:
        print("FAILED: " + problem, file=sys.stderr)
    return 1 if problems else 0


def main(arguments):
    if len(arguments) == 3 and arguments[0] == "readme":
        write_readme_workspace(arguments[1], arguments[2])
        return 0
    if len(arguments) >= 5 and arguments[0] == "check":
        labels = arguments[4:]
        table = EXPECTED
        if labels[0] == "--filtered":
            labels = labels[1:]
            table = FILTERED
        return check(arguments[1], arguments[2], arguments[3], table, labels)
    if len(arguments) >= 3 and arguments[0] == "exports" and len(arguments) % 2 == 1:
        return check_exports(zip(arguments[1::2], arguments[2::2]))
    if arguments == ["filter"]:
        print(FILTER)
        return 0
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
