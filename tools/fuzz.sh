#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each over its checked-in corpus
# for a bounded time, all at once: tools/fuzz.sh [seconds]   (30 by default)
# A crash, a leak or a broken rule stops it, with the input kept under
# build/fuzz/artifacts/. tools/fuzz.sh grow [seconds] also merges what the run
# found into the corpora, keeping a small set of inputs that covers every edge
# reached (the run itself soon finds the rest again).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
answer_help "$@"

grow=false
if [ "${1:-}" = grow ]; then
  grow=true
  shift
fi
seconds=${1:-30}
targets=(settings key_script)

ensure_packages "${build_packages[@]}" "${fuzz_packages[@]}"
build_preset fuzz >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dictionary="$work/keys.dict"
{ build/fuzz/bin/key_script_dictionary; cat tests/fuzz/keys.dict; } >"$dictionary"
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  # New inputs go to the first folder, so the checked-in corpus only seeds the run.
  build/fuzz/bin/"${target}_fuzzer" -max_total_time="$seconds" -dict="$dictionary" -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$work/$target" "tests/fuzz/corpus/$target" >"$work/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for index in "${!targets[@]}"; do
  target=${targets[$index]}
  if wait "${pids[$index]}"; then
    runs=$(grep -a -o 'stat::number_of_executed_units: [0-9]*' "$work/$target.log" | grep -o '[0-9]*$')
    echo "fuzz $target: ${runs:-?} inputs in ${seconds} s, nothing found"
  else
    echo "fuzz $target: FAILED; the input is under $artifacts/" >&2
    tail -n 40 "$work/$target.log" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1

if $grow; then
  for target in "${targets[@]}"; do
    merged="$work/$target.merged"
    mkdir -p "$merged"
    build/fuzz/bin/"${target}_fuzzer" -set_cover_merge=1 -use_counters=0 "$merged" "tests/fuzz/corpus/$target" "$work/$target" \
      >"$work/$target.merge.log" 2>&1
    rm -f "tests/fuzz/corpus/$target"/*
    cp "$merged"/* "tests/fuzz/corpus/$target/"
    echo "fuzz $target: corpus of $(ls "tests/fuzz/corpus/$target" | wc -l) inputs"
  done
fi
