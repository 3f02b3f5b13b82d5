#!/usr/bin/env bash
# Builds everything and runs every test: tools/test.sh [preset] [ctest arguments]
# The preset is default (optimised), asan-ubsan or tsan; the arguments after it
# (or all of them, from the first that starts with -) go to ctest (-L window
# runs the window's tests only). Each window test starts a virtual X server of
# its own; the one here is for anything else that looks for DISPLAY. The web
# build is built too, for the web tests (-L web), which hold it in headless
# Chromium against the preset's programs.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
answer_help "$@"

preset=default
if [ $# -gt 0 ] && [[ "$1" != -* ]]; then
  preset=$1
  shift
fi
ensure_packages "${build_packages[@]}" "${test_packages[@]}" "${web_packages[@]}" "${web_test_packages[@]}"
install_web_test_driver
build_preset web
build_preset "$preset"
# -noreset: an X server resets when its last client leaves and refuses new ones
# meanwhile, which a test starting its next window would run into.
xvfb-run --auto-servernum --server-args="-screen 0 1600x1200x24 -noreset" ctest --preset "$preset" "$@"
