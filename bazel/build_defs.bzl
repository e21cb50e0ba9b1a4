"""How this repository's shared libraries and programs are built with Bazel (not for users)."""

# The project's version; the CMake build's project(VERSION) says the same (CI compares them).
VORN_VERSION = "1.0.0"

# The CMake build's warnings: the plain set, and the strict one for the libraries and the console.
WARNINGS = ["-Wall", "-Wextra", "-Wpedantic"]
STRICT_WARNINGS = WARNINGS + [
    "-Wshadow",
    "-Wconversion",
    "-Wsign-conversion",
    "-Wnon-virtual-dtor",
    "-Wold-style-cast",
    "-Woverloaded-virtual",
]

# The public headers need C++17; Bazel has no way to hand a standard on to whoever includes them,
# so every target here names it (a workspace of its own sets it with --cxxopt=-std=c++17).
CXX17 = ["-std=c++17"]

# Symbols are hidden unless a library's export macro marks them; the console's too, as in the
# CMake build, so that it exports nothing of its own.
HIDDEN_VISIBILITY = ["-fvisibility=hidden", "-fvisibility-inlines-hidden"]

def vorn_shared_library(
        name,
        srcs,
        hdrs,
        export_define,
        include_prefix_dir = "include",
        deps = [],
        private_deps = [],
        linkopts = [],
        visibility = ["//visibility:public"]):
    """A shared library lib<name>.so and the target <name> that links it.

    The sources are compiled with hidden symbols and export_define set, so that the library's
    export macro exports what it marks. Every program and module that depends on <name> links
    the one shared library, as the CMake build does: a test module and the console see the same
    driver and registry. The public headers hdrs are included from below include_prefix_dir.

    Args:
      name: the library's name, without "lib" and ".so".
      srcs: the sources and private headers.
      hdrs: the public headers.
      export_define: the definition under which the export macro exports.
      include_prefix_dir: the folder the public headers are included from.
      deps: the libraries whose headers the public headers include.
      private_deps: the libraries only the sources use.
      linkopts: what the shared library is linked with.
      visibility: who may depend on <name>.
    """
    library = "lib" + name + ".so"
    native.cc_library(
        name = name + "_headers",
        hdrs = hdrs,
        strip_include_prefix = include_prefix_dir,
        deps = deps,
        visibility = ["//visibility:private"],
    )
    native.cc_library(
        name = name + "_objects",
        srcs = srcs,
        copts = CXX17 + STRICT_WARNINGS + HIDDEN_VISIBILITY,
        local_defines = [export_define],
        deps = [":" + name + "_headers"] + private_deps,
        linkopts = linkopts,
        alwayslink = True,
        linkstatic = True,
        visibility = ["//visibility:private"],
    )
    native.cc_binary(
        name = library,
        linkshared = True,
        # The library's calls of its own exported functions are bound at link time, as in the
        # CMake build; data is still bound by the loader, one of each for every image.
        linkopts = ["-Wl,-soname," + library, "-Wl,-Bsymbolic-functions"],
        deps = [":" + name + "_objects"],
        visibility = ["//visibility:private"],
    )
    native.cc_import(
        name = name + "_import",
        shared_library = ":" + library,
        visibility = ["//visibility:private"],
    )
    native.cc_library(
        name = name,
        deps = [":" + name + "_headers", ":" + name + "_import"] + deps,
        visibility = visibility,
    )
