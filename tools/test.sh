#!/usr/bin/env bash
# Builds everything and runs every test: tools/test.sh [preset]
# The preset is default (optimised) or asan-ubsan. Tests that need a window run
# under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh

preset=${1:-default}
ensure_packages "${build_packages[@]}" "${test_packages[@]}"
build_preset "$preset"
xvfb-run --auto-servernum --server-args="-screen 0 1600x1200x24" ctest --preset "$preset"
