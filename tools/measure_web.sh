#!/usr/bin/env bash
# Measures the web build in headless Chromium: tools/measure_web.sh
# Sizes, the page's frame cost, key-to-canvas latency, CPU while a program
# waits for a key and the emulated processor's pace; see tools/measure_web.mjs.
# Exits with 1 when a figure is over its limit.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
answer_help "$@"

ensure_packages "${build_packages[@]}" "${web_packages[@]}" "${web_test_packages[@]}"
install_web_test_driver
build_preset web >/dev/null
build_preset default >/dev/null
exec node tools/measure_web.mjs
