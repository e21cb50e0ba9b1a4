# Sourced by the benchmark scripts: bench_require NAME TOOL... stops with status 2 when a tool is
# missing; bench_cpu NAME prints the CPU a run is pinned to: VORN_BENCH_CPU, else the last of this
# process's own affinity set, never one outside it.
bench_require() {
  local name="$1" tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing" >&2; exit 2; }
  done
}

bench_cpu() {
  local name="$1" cpus cpu
  cpus="$(python3 -c 'import os; print(" ".join(map(str, sorted(os.sched_getaffinity(0)))))')"
  cpu="${VORN_BENCH_CPU:-${cpus##* }}"
  case " $cpus " in
    *" $cpu "*) echo "$cpu" ;;
    *) echo "$name: CPU $cpu is not in this process's affinity set ($cpus)" >&2; exit 2 ;;
  esac
}
