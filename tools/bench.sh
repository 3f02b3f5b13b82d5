#!/usr/bin/env bash
# Builds the benchmarks and runs them: tools/bench.sh [Google Benchmark options]
# Prints each figure beside its limit measured in the same run, the ratio and
# whether it holds; without options it then measures the window and the web
# build as well (tools/measure_window.sh, tools/measure_web.sh). Exits with 1
# when a figure is over its limit.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
answer_help "$@"

ensure_packages "${build_packages[@]}" "${bench_packages[@]}"
build_preset bench >/dev/null
status=0
# Each benchmark ten times in a shuffled order, so that a figure and its limit
# meet the same states of the machine; the summary compares the best times.
build/bench/bin/vga_bench --benchmark_repetitions=10 --benchmark_min_time=0.1 \
  --benchmark_enable_random_interleaving=true "$@" || status=$?
if [ $# -eq 0 ]; then
  echo
  tools/measure_window.sh || status=$?
  echo
  tools/measure_web.sh || status=$?
fi
exit "$status"
