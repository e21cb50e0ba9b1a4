#!/usr/bin/env python3
"""Times the compile of one translation unit per framework at -O2, the median of --runs runs:

  cases     1,000 cases with one check each: VORN_TEST and VORN_CHECK_EQ, GoogleTest's TEST and
            EXPECT_EQ, doctest's TEST_CASE and CHECK (the units of generate.py)
  subcases  100 cases of 10 subcases with one check each: VORN_TEST with VORN_SUBCASE and
            VORN_CHECK_EQ, doctest's TEST_CASE with SUBCASE and CHECK

and prints each time with its ratio to the peers'. Run from the checkout; needs g++, and the
peers' headers (Debian's libgtest-dev, doctest-dev).

Usage: bench/compile.py [--runs N] [--jobs N] [--out DIR]"""

import argparse
import concurrent.futures
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VORN_INCLUDES = ["-I" + os.path.join(ROOT, d)
                 for d in ("include", "host/tessil/include", "host/VornFoundation/include")]


def subcase_unit(framework, cases=100, subcases=10):
    if framework == "vorn-subcases":
        lines = ["#include <Vorn/VornUnitTesting.h>", "", "namespace {", "volatile int one = 1;", ""]
        for c in range(cases):
            lines.append('VORN_TEST("S", t%d) {' % c)
            lines.append("  int base = one * %d;" % c)
            for s in range(subcases):
                lines.append('  VORN_SUBCASE("s%d") { VORN_CHECK_EQ(base + %d, one * %d); }'
                             % (s, s, c + s))
            lines.append("}")
        lines.append("}  // namespace")
    else:
        lines = ["#include <doctest/doctest.h>", "", "static volatile int one = 1;", ""]
        for c in range(cases):
            lines.append('TEST_CASE("S.t%d") {' % c)
            lines.append("  int base = one * %d;" % c)
            for s in range(subcases):
                lines.append('  SUBCASE("s%d") { CHECK(base + %d == one * %d); }' % (s, s, c + s))
            lines.append("}")
    return "\n".join(lines) + "\n"


def compile_seconds(source, framework, out, runs):
    flags = ["g++", "-std=c++17", "-O2", "-c", "-o", os.path.join(out, framework + ".o"), source]
    if framework.startswith("vorn"):
        flags[3:3] = ["-fPIC"] + VORN_INCLUDES
    times = []
    for _ in range(runs):
        start = time.monotonic()
        subprocess.run(flags, check=True)
        times.append(time.monotonic() - start)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--jobs", type=int, default=5)
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "bench-compile"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    units = {}
    for framework in ("vorn-macros", "gtest", "doctest"):
        units[framework] = generate.unit_text(framework, 0, generate.UNIT_SIZE, 0)
    for framework in ("vorn-subcases", "doctest-subcases"):
        units[framework] = subcase_unit(framework)
    sources = {}
    for framework, text in units.items():
        sources[framework] = os.path.join(args.out, framework + ".cpp")
        with open(sources[framework], "w") as out:
            out.write(text)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = {f: pool.submit(compile_seconds, s, f, args.out, args.runs)
                   for f, s in sources.items()}
        seconds = {f: future.result() for f, future in futures.items()}
    print("| unit | VornUnitTesting | doctest | GoogleTest | Vorn / doctest | Vorn / GoogleTest |")
    print("|---|---:|---:|---:|---:|---:|")
    print("| 1,000 cases, one check each | %.2f s | %.2f s | %.2f s | %.2fx | %.2fx |" % (
        seconds["vorn-macros"], seconds["doctest"], seconds["gtest"],
        seconds["vorn-macros"] / seconds["doctest"], seconds["vorn-macros"] / seconds["gtest"]))
    print("| 100 cases of 10 subcases, one check each | %.2f s | %.2f s |  | %.2fx |  |" % (
        seconds["vorn-subcases"], seconds["doctest-subcases"],
        seconds["vorn-subcases"] / seconds["doctest-subcases"]))


if __name__ == "__main__":
    main()
