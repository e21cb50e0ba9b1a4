"""Test modules of VornUnitTesting and Bazel tests that run them in vorn-console.

    load("@vorn_unit_testing//bazel:vorn_test.bzl", "vorn_test")

    vorn_test(
        name = "parser_tests",
        srcs = ["ParserTests.cpp"],
        deps = [":parser"],
        shard_count = 4,
    )
"""

_FRAMEWORK = Label("//:VornUnitTesting")
_CONSOLE = Label("//console:vorn-console")
_RUNNER = Label("//bazel:vorn_test_runner.sh")

# A test module's code: C++17, symbols hidden like the framework's.
_MODULE_COPTS = ["-std=c++17", "-fvisibility=hidden", "-fvisibility-inlines-hidden"]

def _one_argument(text):
    """Quotes text so that Bazel's splitting of args gives it back as one argument.

    $(location ...) and make variables are still expanded, before the splitting: "$$" stands for
    a "$" of the text, as in any test's args.
    """
    return "'" + text.replace("'", "'\\''") + "'"

def vorn_test_module(name, srcs, deps = [], copts = [], linkopts = [], **kwargs):
    """A test module: a shared library named name that vorn-console loads with --module.

    Args:
      name: the module's file name, such as "libparser_tests.so".
      srcs: the sources of the tests (and what else the module compiles).
      deps: the libraries the tests link; the framework is always linked.
      copts: further compiler options.
      linkopts: further linker options.
      **kwargs: further attributes of the cc_binary (visibility, tags, ...).
    """
    native.cc_binary(
        name = name,
        srcs = srcs,
        deps = deps + [_FRAMEWORK],
        copts = _MODULE_COPTS + copts,
        linkopts = linkopts,
        linkshared = True,
        **kwargs
    )

def vorn_test(
        name,
        srcs,
        deps = [],
        lines = ["test.run"],
        args = [],
        data = [],
        copts = [],
        linkopts = [],
        **kwargs):
    """A test module built from srcs and a test name that runs it in vorn-console.

    The module is lib<name>.so. The test runs
        vorn-console --module lib<name>.so ARGS... LINES...
    where each element of args and of lines is one argument, spaces and quotes included: lines
    are console lines such as "test.run Parser.Limits", args the console's options such as
    "--exclude" and "Parser.Slow". shard_count, flaky, size, timeout, tags and the other
    attributes of a test go in as for any test; the console takes the shard, the report path, the
    premature-exit file, TEST_TIMEOUT and --test_filter from the environment Bazel's test runner
    sets.

    Args:
      name: the test's name.
      srcs: the sources of the module.
      deps: the libraries the module links; the framework is always linked.
      lines: the console lines the test runs, each one argument; by default every test.
      args: vorn-console options before the lines, each one argument; $(location) is expanded.
      data: files the tests read at run time.
      copts: further compiler options of the module.
      linkopts: further linker options of the module.
      **kwargs: the test's further attributes (shard_count, size, timeout, flaky, tags, env, ...).
    """
    module = "lib" + name + ".so"
    vorn_test_module(
        name = module,
        srcs = srcs,
        deps = deps,
        copts = copts,
        linkopts = linkopts,
        testonly = True,
        visibility = ["//visibility:private"],
    )
    native.sh_test(
        name = name,
        srcs = [_RUNNER],
        args = [
            "$(rootpath %s)" % _CONSOLE,
            "$(rootpath :%s)" % module,
        ] + [_one_argument(argument) for argument in args + lines],
        data = [_CONSOLE, ":" + module] + data,
        **kwargs
    )
