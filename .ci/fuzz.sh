#!/usr/bin/env bash
# CI leg: builds the libFuzzer targets (the fuzz preset: clang 14 with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, FUZZ_SECONDS (60 unless set),
# starting from its seed corpus. Fails on any finding, and prints how many inputs each target ran.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/lib.sh
ensure_packages fuzz

seconds="${FUZZ_SECONDS:-60}"
targets=(console_line console_encoding selection request)

cmake --preset fuzz
cmake --build --preset fuzz

# What a run finds and the inputs it adds stay in the build tree; the seed corpora are only read.
runs=build/fuzz/runs
rm -rf "$runs"
failed=()
declare -A executed
for target in "${targets[@]}"; do
  mkdir -p "$runs/$target/corpus"
  log="$runs/$target/log"
  printf 'fuzz_%s: %s s\n' "$target" "$seconds"
  if ! "build/fuzz/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$runs/$target/" "$runs/$target/corpus" "tests/fuzz/corpus/$target" \
      >"$log" 2>&1; then
    failed+=("$target")
    tail -n 60 "$log"
  fi
  executed[$target]=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
done

printf '\n%-20s %15s\n' target executions
for target in "${targets[@]}"; do
  printf '%-20s %15s\n' "fuzz_$target" "${executed[$target]:-none}"
done
if [ ${#failed[@]} -gt 0 ]; then
  printf '\nfindings in: %s (inputs in %s/<target>/)\n' "${failed[*]}" "$runs"
  exit 1
fi
printf '\nno findings\n'
