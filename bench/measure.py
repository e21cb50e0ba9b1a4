#!/usr/bin/env python3
"""Builds the generated suites of every framework and measures them side by side in one batch.

Called by run.sh, which builds the framework first. Prints one table (Markdown), each figure also
as a ratio to GoogleTest's, and writes it to WORKDIR/table.md."""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
PEERS = ["gtest", "doctest", "catch2"]
# VornUnitTesting twice: hand-written test classes with VORN_CHECK, and VORN_TEST with VORN_CHECK_EQ.
VORNS = ["vorn", "vorn-macros"]
FRAMEWORKS = PEERS + VORNS
# The groups of rows, in the order they are measured; --rows picks some.
ROWS = ["startup", "run", "suite", "list", "floor", "jobs", "junit", "fail", "compile", "rss",
        "writes", "instructions"]
TITLES = {"gtest": "GoogleTest", "doctest": "doctest", "catch2": "Catch2", "vorn": "Vorn",
          "vorn-macros": "Vorn macros", "line": "write per line"}
FAIL_SIZE = 10000
FAIL_EVERY = 10
SHARDS = 8
# The helpers of the --jobs row.
JOBS = 8
# The start-up figure: a module (or a program) of one case, run whole.
STARTUP_SIZE = 1


def usable_cpus():
    """The CPUs this process may run on, in order: every pin and every count keeps to them."""
    return sorted(os.sched_getaffinity(0))


def log(*parts):
    print(*parts, file=sys.stderr, flush=True)


def run(command, **kwargs):
    return subprocess.run(command, check=True, **kwargs)


class Bench:
    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.workdir)
        self.root = os.path.abspath(os.path.join(HERE, ".."))
        self.build = os.path.abspath(args.build)
        self.console = os.path.join(self.build, "bin", "vorn-console")
        self.plain_host = os.path.join(self.build, "bin", "vorn-bench-host")
        self.scratch = tempfile.mkdtemp(prefix="vorn-bench-", dir=self.work)
        # One compile at a time on each CPU: with fewer spare CPUs than frameworks, they queue.
        self.cpu_locks = {cpu: threading.Lock() for cpu in usable_cpus()}

    # ----- building -----

    def suite_dir(self, framework, n, failing=False):
        return os.path.join(self.work, "%s-%d%s" % (framework, n, "-fail" if failing else ""))

    def make_flags(self, framework):
        if framework in VORNS:
            includes = ["include", "host/tessil/include", "host/VornFoundation/include"]
            cppflags = " ".join("-I" + os.path.join(self.root, i) for i in includes)
            lib = os.path.join(self.build, "lib")
            return ["CPPFLAGS=" + cppflags,
                    "LDFLAGS=-L%s -Wl,-rpath,%s" % (lib, lib),
                    "LDLIBS=-lVornUnitTesting -ltessil -lVornFoundation"]
        libs = {"gtest": "-lgtest_main -lgtest -pthread", "doctest": "", "catch2": ""}
        return ["LDLIBS=" + libs[framework]]

    def build_suites(self, plan):
        for framework, n, failing in plan:
            directory = self.suite_dir(framework, n, failing)
            run([sys.executable, os.path.join(HERE, "generate.py"), framework, str(n), directory]
                + (["--fail-every", str(FAIL_EVERY)] if failing else []))
        # One make per suite, all at once; each make compiles its units in parallel.
        jobs = str(len(usable_cpus()))
        for framework, n, failing in plan:
            log("building", framework, n, "failing" if failing else "")
            run(["make", "-s", "-j", jobs, "-C", self.suite_dir(framework, n, failing)]
                + self.make_flags(framework))
        line_writer = os.path.join(self.work, "line-writer")
        run(["cc", "-O2", "-o", line_writer, os.path.join(HERE, "LineWriter.c")])

    # ----- commands -----

    def command(self, framework, n, what, failing=False):
        directory = self.suite_dir(framework, n, failing)
        if framework == "line":
            return [os.path.join(self.work, "line-writer"), str(n)] + (["run"] if what == "all" else [])
        if framework in VORNS:
            module = os.path.join(directory, "suite.so")
            if what == "plain":
                return [self.plain_host, module, "test.run"]
            if what == "junit":
                report = os.path.join(self.scratch, "report-%d-%d.xml" % (n, os.getpid()))
                return [self.console, "--junit", report, "--module", module, "test.run"]
            if what == "shard":
                return [self.console, "--shard", "0/%d" % SHARDS, "--module", module, "test.run"]
            if what == "jobs":
                return [self.console, "--jobs", str(JOBS), "--module", module, "test.run"]
            if what == "filter":
                return [self.console, "--filter", "S5.*", "--module", module, "test.run"]
            line = {"all": "test.run", "suite": "test.run S5.", "list": "test.list"}[what]
            return [self.console, "--module", module, line]
        binary = os.path.join(directory, "suite")
        extra = {
            "gtest": {"all": [], "suite": ["--gtest_filter=S5.*"], "list": ["--gtest_list_tests"]},
            "doctest": {"all": [], "suite": ["-ts=S5"], "list": ["-ltc"]},
            "catch2": {"all": [], "suite": ["S5.*"], "list": ["--list-test-names-only"]},
        }[framework][what]
        return [binary] + extra

    # ----- measurements -----

    def wall(self, command, runs, warmup=1, cpu=None):
        """Median wall time in seconds, pinned to one CPU, output to a file."""
        tag = str(self.args.cpu if cpu is None else cpu)
        # Files of their own: runs that share a CPU (the compiles on a machine of few) may overlap.
        files = tempfile.mkdtemp(prefix="hyperfine-%s-" % tag, dir=self.scratch)
        out_json = os.path.join(files, "times.json")
        out_file = os.path.join(files, "output.txt")
        pinned = ["taskset", "-c", tag] + command
        run(["hyperfine", "-N", "-i", "--style", "none", "--warmup", str(warmup), "--runs", str(runs),
             "--output", out_file, "--export-json", out_json, " ".join(map(quote, pinned))],
            stdout=subprocess.DEVNULL)
        with open(out_json) as f:
            times = json.load(f)["results"][0]["times"]
        shutil.rmtree(files, ignore_errors=True)
        return statistics.median(times)

    def rss_kb(self, command):
        with tempfile.NamedTemporaryFile(dir=self.scratch) as report:
            subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return int(open(report.name).read().split()[-1])

    def writes(self, command):
        with tempfile.NamedTemporaryFile(dir=self.scratch) as report:
            subprocess.run(["strace", "-f", "-c", "-e", "trace=write,writev,pwrite64", "-o",
                            report.name] + command, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            total = 0
            for line in open(report.name):
                fields = line.split()
                if fields and fields[-1] in ("write", "writev", "pwrite64"):
                    total += int(fields[3])
            return total

    def instructions(self, command):
        """Instructions of every process, each counted once: a supervised console runs its
        session in a worker it forks, and a forked child starts with its parent's counts, so each
        process dumps its counts on entering fork (which zeroes them for both sides) and the
        totals of all the dumps are added."""
        files = tempfile.mkdtemp(prefix="callgrind-", dir=self.scratch)
        result = subprocess.run(["valgrind", "--tool=callgrind", "--trace-children=yes",
                                 "--dump-before=fork",
                                 "--callgrind-out-file=" + os.path.join(files, "cg.%p")] + command,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        total = 0
        found = False
        for name in os.listdir(files):
            with open(os.path.join(files, name)) as f:
                for line in f:
                    if line.startswith("totals:"):
                        total += int(line.split()[1])
                        found = True
        shutil.rmtree(files, ignore_errors=True)
        if not found:
            raise RuntimeError("callgrind gave no count for %s:\n%s" % (command, result.stderr))
        return total

    def compile_seconds(self, framework, runs, cpu):
        directory = self.suite_dir(framework, self.args.sizes[0])
        flags = [f for f in self.make_flags(framework) if f.startswith("CPPFLAGS=")]
        cppflags = flags[0][len("CPPFLAGS="):].split() if flags else []
        command = ["g++", "-std=c++17", "-O2"] + (["-fPIC"] if framework in VORNS else []) + \
            cppflags + ["-c", "-o", os.path.join(self.scratch, "unit-%s.o" % framework),
                        os.path.join(directory, "unit0000.cpp")]
        with self.cpu_locks[cpu]:
            return self.wall(command, runs, warmup=0, cpu=cpu)


def quote(text):
    return text if re.fullmatch(r"[\w./=,:+-]+", text) else "'" + text.replace("'", "'\\''") + "'"


def fmt_value(value, unit):
    if value is None:
        return "—"
    if unit == "us":
        return "%.2f µs" % (value * 1e6)
    if unit == "ms":
        return "%.2f ms" % (value * 1e3)
    if unit == "s":
        return "%.2f s" % value
    if unit == "KB":
        return "%.2f KB" % value
    if unit == "n":
        return "%.2f" % value
    if unit == "Ir":
        return "%.0f" % value
    if unit == "ratio":
        return "%.3f" % value
    return str(value)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the framework's release build folder")
    parser.add_argument("--workdir", required=True)
    parser.add_argument("--sizes", default="1000,10000,100000")
    parser.add_argument("--vorn-sizes", default="1000000",
                        help="sizes measured for Vorn only (both ways of writing its tests)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=None,
                        help="the CPU the timed runs are pinned to (default: the last CPU of this "
                             "process's affinity set)")
    parser.add_argument("--callgrind-size", type=int, default=0,
                        help="size measured with callgrind (default: the largest shared size)")
    parser.add_argument("--strace-size", type=int, default=0)
    parser.add_argument("--limit", action="append", default=[], metavar="FRAMEWORK=N",
                        help="measure FRAMEWORK only up to N tests (Catch2's suites build slowly)")
    parser.add_argument("--quick", action="store_true",
                        help="skip the compile times (a smoke run: the suites were just built)")
    parser.add_argument("--frameworks", default=",".join(FRAMEWORKS),
                        help="the frameworks measured, of " + ",".join(FRAMEWORKS))
    parser.add_argument("--rows", default=",".join(ROWS),
                        help="the groups of rows measured, of " + ",".join(ROWS))
    parser.add_argument("--build-only", action="store_true",
                        help="build the suites and stop: the compiles may then run outside the "
                             "timing lock and CPUs, and the timed run finds them built")
    args = parser.parse_args()
    chosen = [f for f in args.frameworks.split(",") if f]
    unknown = [f for f in chosen if f not in FRAMEWORKS]
    if unknown:
        parser.error("unknown framework %s" % ",".join(unknown))
    frameworks = [f for f in FRAMEWORKS if f in chosen]
    vorns = [f for f in VORNS if f in chosen]
    wanted = set(r for r in args.rows.split(",") if r)
    if wanted - set(ROWS):
        parser.error("unknown rows %s" % ",".join(sorted(wanted - set(ROWS))))
    args.sizes = [int(s) for s in args.sizes.split(",") if s]
    args.vorn_sizes = [int(s) for s in args.vorn_sizes.split(",") if s]
    cpus = usable_cpus()
    if args.cpu is None:
        args.cpu = cpus[-1]
    elif args.cpu not in cpus:
        parser.error("--cpu %d is not in this process's affinity set (%s)"
                     % (args.cpu, ",".join(map(str, cpus))))
    limits = dict((k, int(v)) for k, v in (item.split("=") for item in args.limit))
    os.makedirs(args.workdir, exist_ok=True)
    bench = Bench(args)
    fail_size = min(FAIL_SIZE, max(args.sizes))
    callgrind_size = args.callgrind_size or max(args.sizes)
    strace_size = args.strace_size or max(args.sizes)

    def measured(framework, n):
        return n <= limits.get(framework, n)

    plan = [(f, n, False) for f in frameworks for n in args.sizes if measured(f, n)]
    plan += [(f, n, False) for f in vorns for n in args.vorn_sizes if measured(f, n)]
    if "fail" in wanted:
        plan += [(f, fail_size, True) for f in frameworks]
    if "startup" in wanted:
        plan += [(f, STARTUP_SIZE, False) for f in frameworks]
    bench.build_suites(plan)
    if args.build_only:
        shutil.rmtree(bench.scratch, ignore_errors=True)
        return

    rows = []  # (label, unit, {framework: value})

    def add(label, unit, values):
        rows.append((label, unit, values))
        log(label, {k: fmt_value(v, unit) for k, v in values.items()})

    all_sizes = sorted(set(args.sizes + args.vorn_sizes))

    def frameworks_for(n):
        return [f for f in (frameworks if n in args.sizes else vorns) if measured(f, n)]

    # Timing first, one process at a time on the pinned CPU. Start-up: the whole process for one
    # case, over more runs than the rest since each is short; the floor is a program that writes
    # the case's two lines.
    startup_runs = max(args.runs, 20)
    if "startup" in wanted:
        values = {f: bench.wall(bench.command(f, STARTUP_SIZE, "all"), startup_runs)
                  for f in frameworks}
        values["line"] = bench.wall(bench.command("line", STARTUP_SIZE, "all"), startup_runs)
        add("wall, start-up: run a module or program of one case", "ms", values)
    run_all = {}
    for what, label in (("all", "run all"), ("suite", "run one suite of 100"),
                        ("list", "list all")):
        if {"all": "run", "suite": "suite", "list": "list"}[what] not in wanted and not (
                what == "all" and "floor" in wanted):
            continue
        for n in all_sizes:
            runs = args.runs if n < 1000000 else max(1, args.runs // 2)
            values = {f: bench.wall(bench.command(f, n, what), runs) / n for f in frameworks_for(n)}
            if what != "suite":
                values["line"] = bench.wall(bench.command("line", n, what), runs) / n
            add("wall per test, %s, N=%d" % (label, n), "us", values)
            if what == "all":
                run_all[n] = values
    # How far each full run is from the floor of its two flushed writes per case.
    for n in all_sizes if "floor" in wanted else []:
        values = run_all[n]
        add("wall, run all, N=%d, ratio to the two-write floor" % n, "n",
            {f: v / values["line"] for f, v in values.items() if f != "line"})
    # A full run with --jobs against the serial run, both on the same JOBS CPUs (all of them when
    # there are fewer).
    job_cpus = ",".join(map(str, cpus[-JOBS:]))
    for n in all_sizes if "jobs" in wanted and "vorn" in frameworks else []:
        runs = args.runs if n < 1000000 else max(1, args.runs // 2)
        serial = bench.wall(bench.command("vorn", n, "all"), runs, cpu=job_cpus)
        parallel = bench.wall(bench.command("vorn", n, "jobs"), runs, cpu=job_cpus)
        add("wall, run all, N=%d, vorn-console --jobs %d, ratio to serial" % (n, JOBS), "n",
            {"vorn": parallel / serial})
    # A full run through vorn-console with a JUnit report, and through a host with no listener.
    for n in all_sizes if "junit" in wanted and "vorn" in frameworks else []:
        runs = args.runs if n < 1000000 else max(1, args.runs // 2)
        add("wall per test, run all, N=%d, vorn-console --junit" % n, "us",
            {"vorn": bench.wall(bench.command("vorn", n, "junit"), runs) / n})
    if "fail" in wanted:
        values = {f: bench.wall(bench.command(f, fail_size, "all", True), args.runs) / fail_size
                  for f in frameworks}
        add("wall per test, run all, N=%d, every %dth fails" % (fail_size, FAIL_EVERY), "us",
            values)
    # The rest does not depend on a quiet machine (the compiles get one CPU each): all at once.
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=len(cpus))
    pending = []  # (label, unit, {framework: future}, divisor)
    if not args.quick and "compile" in wanted:
        # The compiles keep off the timing CPU when there is another; with one CPU they share it,
        # one after the other.
        spare = [c for c in cpus if c != args.cpu] or cpus
        pending.append(("compile one 1,000-test unit at -O2", "s",
                        {f: pool.submit(bench.compile_seconds, f, max(1, min(args.runs, 3)),
                                        spare[i % len(spare)]) for i, f in enumerate(frameworks)},
                        1))
    vorn = "vorn" in frameworks
    for n in all_sizes if "rss" in wanted else []:
        pending.append(("peak RSS per test, run all, N=%d" % n, "KB",
                        {f: pool.submit(bench.rss_kb, bench.command(f, n, "all"))
                         for f in frameworks_for(n)}, n))
    for n in all_sizes if "rss" in wanted and vorn else []:
        pending.append(("peak RSS per test, run all, N=%d, vorn-console --junit" % n, "KB",
                        {"vorn": pool.submit(bench.rss_kb, bench.command("vorn", n, "junit"))}, n))
    for what, label in (("all", "run all"), ("list", "list all")) if "writes" in wanted else ():
        pending.append(("writes per test, %s, N=%d" % (label, strace_size), "n",
                        {f: pool.submit(bench.writes, bench.command(f, strace_size, what))
                         for f in frameworks_for(strace_size)}, strace_size))
    counts = "instructions" in wanted
    for what, label in (("all", "run all"), ("suite", "run one suite of 100"),
                        ("list", "list all")) if counts else ():
        pending.append(("instructions per test, %s, N=%d" % (label, callgrind_size), "Ir",
                        {f: pool.submit(bench.instructions, bench.command(f, callgrind_size, what))
                         for f in frameworks_for(callgrind_size)}, callgrind_size))
    counts = counts and vorn
    for what, label in (("plain", "run all, no listener (vorn-bench-host)"),
                        ("junit", "run all, vorn-console --junit")) if counts else ():
        pending.append(("instructions per test, %s, N=%d" % (label, callgrind_size), "Ir",
                        {"vorn": pool.submit(bench.instructions,
                                             bench.command("vorn", callgrind_size, what))},
                        callgrind_size))
    # One shard of a run, against its bound: the shard's share of a full run plus the cases dealt
    # to the other shards, each at the cost of a case that the path does not select, which the run
    # of one suite of 100 measures.
    shard_row = "instructions per test, run shard 0/%d, N=%d" % (SHARDS, callgrind_size)
    # The same 100 cases as the run of one suite, chosen by a wildcard filter over every case
    # instead of by the path.
    filter_row = "instructions per test, run --filter S5.* (one suite of 100), N=%d" % callgrind_size
    for row, what in ((shard_row, "shard"), (filter_row, "filter")) if counts else ():
        pending.append((row, "Ir",
                        {"vorn": pool.submit(bench.instructions,
                                             bench.command("vorn", callgrind_size, what))},
                        callgrind_size))
    for label, unit, futures, divisor in pending:
        add(label, unit, {f: future.result() / divisor for f, future in futures.items()})
    pool.shutdown()
    measured_rows = dict((label, values) for label, _, values in rows)
    if counts:
        full = measured_rows["instructions per test, run all, N=%d" % callgrind_size]["vorn"]
        skip = measured_rows["instructions per test, run one suite of 100, N=%d"
                             % callgrind_size]["vorn"]
        add("instructions per test, bound of run shard 0/%d: run all / %d + %d/%d of one suite of "
            "100" % (SHARDS, SHARDS, SHARDS - 1, SHARDS), "Ir",
            {"vorn": full / SHARDS + skip * (SHARDS - 1) / SHARDS})
        add("instructions per test, bound of run --filter S5.*: 1.2 x one suite of 100", "Ir",
            {"vorn": 1.2 * skip})
        # What a JUnit report costs a supervised run, both processes counted: at most 1.3 times.
        junit = measured_rows["instructions per test, run all, vorn-console --junit, N=%d"
                              % callgrind_size]["vorn"]
        add("instructions, run all, N=%d: vorn-console --junit / vorn-console (at most 1.3)"
            % callgrind_size, "ratio", {"vorn": junit / full})

    columns = frameworks + ["line"]
    out = ["| measure | " + " | ".join(TITLES[c] for c in columns) + " |",
           "|---|" + "---:|" * len(columns)]
    for label, unit, values in rows:
        base = values.get("gtest")
        cells = []
        for c in columns:
            v = values.get(c)
            if v is None:
                cells.append("")
            elif base and (unit != "n" or base >= 0.005):
                cells.append("%s (%.2fx)" % (fmt_value(v, unit), v / base))
            else:
                cells.append(fmt_value(v, unit))
        out.append("| %s | %s |" % (label, " | ".join(cells)))
    table = "\n".join(out) + "\n"
    with open(os.path.join(bench.work, "table.md"), "w") as f:
        f.write(table)
    shutil.rmtree(bench.scratch, ignore_errors=True)
    print(table)


if __name__ == "__main__":
    main()
