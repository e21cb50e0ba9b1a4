#!/usr/bin/env bash
# CI leg: every C and C++ source file in the repository is formatted as its .clang-format says.
# Fails naming each file and line that clang-format would change; "clang-format-14 -i FILE" fixes it.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/lib.sh
ensure_packages format

[ -f .clang-format ] || { echo "no .clang-format at the top of the repository" >&2; exit 1; }
clang-format-14 --version
# Every tracked source file: nothing in the repository is generated or comes from elsewhere.
git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp' '*.hxx' |
  xargs -0 -r clang-format-14 --style=file --dry-run --Werror
echo "formatting: every source file as .clang-format says"
