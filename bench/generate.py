#!/usr/bin/env python3
"""Writes one benchmark suite for one framework: N trivial test cases in suites of 100
(S<s>.t<j>), 1,000 cases per translation unit, and a Makefile that builds it at -O2.

Usage: generate.py FRAMEWORK N OUTDIR [--fail-every K] [--busy-us U]
FRAMEWORK is vorn (hand-written test classes and VORN_CHECK), vorn-macros (VORN_TEST and
VORN_CHECK_EQ), gtest (TEST and EXPECT_EQ), doctest or catch2 (TEST_CASE and CHECK). With
--fail-every K, every K-th case fails its check (with the framework's own failure message). With
--busy-us U (vorn only), every case first busy-waits U microseconds on a steady clock."""

import argparse
import os

SUITE_SIZE = 100
UNIT_SIZE = 1000


def case_check(framework, index, fail_every):
    # The value comes through a volatile, so that no check is folded away at compile time.
    expected = "%d" % (index + 1 if fail_every and index % fail_every == fail_every - 1 else index)
    if framework == "vorn":
        return "VORN_CHECK(one * %d == %s);" % (index, expected)
    if framework == "vorn-macros":
        return "VORN_CHECK_EQ(one * %d, %s);" % (index, expected)
    if framework == "gtest":
        return "EXPECT_EQ(one * %d, %s);" % (index, expected)
    return "CHECK(one * %d == %s);" % (index, expected)


def unit_text(framework, unit, count, fail_every, busy_us=0):
    first_suite = unit * UNIT_SIZE // SUITE_SIZE
    suites = range(first_suite, first_suite + (count + SUITE_SIZE - 1) // SUITE_SIZE)
    # A suite smaller than one suite of 100 (the start-up figure's one case) is one suite that
    # size.
    per_suite = min(SUITE_SIZE, count)
    lines = []
    if framework == "vorn":
        busy = []
        if busy_us:
            busy = [
                "    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(%d);"
                % busy_us,
                "    while (std::chrono::steady_clock::now() < until) {",
                "    }",
            ]
        lines += [
            "#include <chrono>",
            "",
            "#include <Vorn/VornUnitTesting.h>",
            "",
            "namespace {",
            "volatile int one = 1;",
            "",
            "// A case that runs a plain function.",
            "class FunctionCase : public Vorn::TestCaseBase {",
            " public:",
            "  FunctionCase(const char* name, void (*body)()) : Vorn::TestCaseBase(name), body_(body) {}",
            "  void Execute(Vorn::TestContext&) override {",
        ] + busy + [
            "    body_();",
            "  }",
            "",
            " private:",
            "  void (*body_)();",
            "};",
            "",
        ]
        for s in suites:
            for j in range(per_suite):
                index = s * SUITE_SIZE + j
                lines.append("void S%d_t%d() { %s }" % (s, j, case_check(framework, index, fail_every)))
            lines.append("Vorn::Test* MakeS%d() {" % s)
            lines.append('  auto* suite = new Vorn::TestSuite("S%d");' % s)
            for j in range(per_suite):
                lines.append('  suite->AddTest(new FunctionCase("t%d", &S%d_t%d));' % (j, s, j))
            lines.append("  return suite;")
            lines.append("}")
            lines.append('const Vorn::TestRegistration registerS%d("S%d", &MakeS%d);' % (s, s, s))
            lines.append("")
        lines.append("}  // namespace")
    elif framework == "vorn-macros":
        lines += ["#include <Vorn/VornUnitTesting.h>", "", "namespace {", "volatile int one = 1;", ""]
        for s in suites:
            for j in range(per_suite):
                index = s * SUITE_SIZE + j
                lines.append('VORN_TEST("S%d", t%d) { %s }' % (s, j, case_check(framework, index, fail_every)))
        lines.append("}  // namespace")
    elif framework == "gtest":
        lines += ["#include <gtest/gtest.h>", "", "static volatile int one = 1;", ""]
        for s in suites:
            for j in range(per_suite):
                index = s * SUITE_SIZE + j
                lines.append("TEST(S%d, t%d) { %s }" % (s, j, case_check(framework, index, fail_every)))
    elif framework == "doctest":
        lines += ["#include <doctest/doctest.h>", "", "static volatile int one = 1;", ""]
        for s in suites:
            lines.append('TEST_SUITE("S%d") {' % s)
            for j in range(per_suite):
                index = s * SUITE_SIZE + j
                lines.append('TEST_CASE("t%d") { %s }' % (j, case_check(framework, index, fail_every)))
            lines.append("}")
    elif framework == "catch2":
        lines += ["#include <catch2/catch.hpp>", "", "static volatile int one = 1;", ""]
        for s in suites:
            for j in range(per_suite):
                index = s * SUITE_SIZE + j
                lines.append('TEST_CASE("S%d.t%d") { %s }' % (s, j, case_check(framework, index, fail_every)))
    else:
        raise SystemExit("unknown framework " + framework)
    return "\n".join(lines) + "\n"


MAINS = {
    "gtest": None,  # gtest_main
    "doctest": "#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN\n#include <doctest/doctest.h>\n",
    "catch2": "#define CATCH_CONFIG_MAIN\n#include <catch2/catch.hpp>\n",
    "vorn": None,  # loaded by the console
    "vorn-macros": None,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("framework")
    parser.add_argument("tests", type=int)
    parser.add_argument("outdir")
    parser.add_argument("--fail-every", type=int, default=0)
    parser.add_argument("--busy-us", type=int, default=0)
    args = parser.parse_args()
    os.makedirs(args.outdir, exist_ok=True)
    units = []
    for unit in range((args.tests + UNIT_SIZE - 1) // UNIT_SIZE):
        count = min(UNIT_SIZE, args.tests - unit * UNIT_SIZE)
        name = "unit%04d.cpp" % unit
        text = unit_text(args.framework, unit, count, args.fail_every, args.busy_us)
        path = os.path.join(args.outdir, name)
        # An unchanged file keeps its object, so that a second run does not recompile.
        old = open(path).read() if os.path.exists(path) else None
        if old != text:
            with open(path, "w") as out:
                out.write(text)
        units.append(name)
    main_text = MAINS[args.framework]
    if main_text is not None:
        path = os.path.join(args.outdir, "main.cpp")
        if not os.path.exists(path) or open(path).read() != main_text:
            with open(path, "w") as out:
                out.write(main_text)
        units.append("main.cpp")
    objects = " ".join(u.replace(".cpp", ".o") for u in units)
    with open(os.path.join(args.outdir, "Makefile"), "w") as make:
        make.write("# Generated: builds the %s suite of %d cases.\n" % (args.framework, args.tests))
        make.write("CXXFLAGS ?= -O2\n")
        make.write("OBJECTS = %s\n" % objects)
        if args.framework.startswith("vorn"):
            make.write("suite.so: $(OBJECTS)\n\t$(CXX) -shared -o $@ $(OBJECTS) $(LDFLAGS) $(LDLIBS)\n")
            make.write("%.o: %.cpp\n\t$(CXX) -std=c++17 -fPIC -MMD -MP $(CXXFLAGS) $(CPPFLAGS) -c -o $@ $<\n")
        else:
            make.write("suite: $(OBJECTS)\n\t$(CXX) -o $@ $(OBJECTS) $(LDFLAGS) $(LDLIBS)\n")
            make.write("%.o: %.cpp\n\t$(CXX) -std=c++17 -MMD -MP $(CXXFLAGS) $(CPPFLAGS) -c -o $@ $<\n")
        # A unit kept from an earlier run is compiled again when a header it includes changed.
        make.write("-include $(OBJECTS:.o=.d)\n")


if __name__ == "__main__":
    main()
