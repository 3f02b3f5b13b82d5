#!/usr/bin/env bash
# How the project builds, as a user meets it:
#   tests/build_test.sh presets      every build preset runs its build in parallel
#   tests/build_test.sh first-build  tools/run.sh on a checkout never built says
#                                    that it builds once, and builds only the program
#   tests/build_test.sh runpath PROGRAM...  no program looks for its libraries in
#                                    the folder it runs in (an empty RUNPATH entry)
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
. "$checkout/tests/support/copy_checkout.sh"

check_presets() {
  # The project's presets over a project whose one target shows the flags its make was given.
  cp "$checkout/CMakePresets.json" "$scratch/"
  cat >"$scratch/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.25)
project(presets_probe NONE)
add_custom_target(show_flags COMMAND echo "make flags: $(MAKEFLAGS)")
END
  local presets preset flags
  presets=$(cd "$scratch" && cmake --list-presets=build | sed -n 's/^  "\(.*\)".*/\1/p')
  [ -n "$presets" ] || fail "no build presets listed"
  for preset in $presets; do
    (cd "$scratch" && cmake --preset "$preset" >/dev/null 2>&1) || { fail "$preset: cannot configure"; continue; }
    # A user's plain cmake --build --preset, without a count of their own.
    flags=$(cd "$scratch" && env -u CMAKE_BUILD_PARALLEL_LEVEL -u MAKEFLAGS cmake --build --preset "$preset" \
              --target show_flags | sed -n 's/^make flags: //p')
    [[ "$flags" =~ -j([0-9]+) ]] && [ "${BASH_REMATCH[1]}" -gt 1 ] ||
      fail "$preset: cmake --build --preset $preset runs make with '$flags', one job"
  done
}

check_first_build() {
  # The checkout as it stands, without its builds.
  local copy=$scratch/checkout
  copy_checkout "$checkout" "$copy"
  local run=$copy/tools/run.sh
  (cd "$scratch" && "$run" picshow --help >first.out 2>first.err) || fail "the first run failed: $(cat "$scratch/first.err")"
  grep -q '^Usage: picshow' "$scratch/first.out" || fail "the first run printed no help: $(head -3 "$scratch/first.out")"
  local first_line
  first_line=$(head -1 "$scratch/first.err")
  [[ "$first_line" =~ ^Building\ the\ programs\ \(default\ preset\)\ once,\ the\ first\ time:\ about\ [0-9]+\ s\ with\ [0-9]+\ jobs\;\ later\ runs\ start\ at\ once\.$ ]] ||
    fail "the first run did not say it builds once: '$first_line'"
  [ "$(wc -l <"$scratch/first.err")" -eq 1 ] || fail "the first run said more than that: $(cat "$scratch/first.err")"
  # picshow and the tool that makes its picture's table, and no test or test program.
  local built
  built=$(cd "$copy/build/default/bin" && ls | tr '\n' ' ')
  [ "$built" = "pgm_to_table picshow " ] || fail "the first run built more than picshow: $built"
  (cd "$scratch" && "$run" picshow --help >second.out 2>second.err) || fail "the second run failed"
  [ ! -s "$scratch/second.err" ] || fail "the second run said: $(cat "$scratch/second.err")"
}

# A library of the same name in the folder a program runs in must not be loaded.
check_runpath() {
  local program runpath
  for program in "$@"; do
    runpath=$(readelf -d "$program" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
    [ -z "$runpath" ] || [[ ":$runpath:" != *::* && ":$runpath:" != *:.:* ]] ||
      fail "$program looks in the current folder: [$runpath]"
  done
}

case "${1:-}" in
  presets) check_presets ;;
  first-build) check_first_build ;;
  runpath) shift; check_runpath "$@" ;;
  *) echo "usage: tests/build_test.sh presets|first-build|runpath PROGRAM..." >&2; exit 2 ;;
esac
[ "$failures" -eq 0 ]
