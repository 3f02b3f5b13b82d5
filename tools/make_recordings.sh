#!/usr/bin/env bash
# Makes the README's moving pictures of the three programs: headless runs at
# VGA_CPU=386 driven by key scripts, recorded frame by frame at the emulated
# VGA's 70.086 Hz, so the same GIFs come out byte for byte on any machine.
#
#   tools/make_recordings.sh [FOLDER]     (docs/ of the checkout by default)
#
# Each recording leaves out what flashes: a GIF in a page plays by itself,
# before anyone can choose not to watch it. picshow's stops before its first
# palette burst, and effects' shows only the colour bands of its last effect,
# a quarter of the screen at a time, less than twice a second.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
answer_help "$@"

folder=$(realpath -m "${1:-docs}")
ensure_packages "${build_packages[@]}"
build_preset default >/dev/null
mkdir -p "$folder"

record() {
  local program=$1 keys=$2
  VGA_DISPLAY=none VGA_CPU=386 VGA_TIME=0 VGA_KEYS="$keys" "build/default/bin/$program"
  echo "$folder/$program.gif: $(stat -c %s "$folder/$program.gif") bytes"
}

# The portrait drawn, still until a key, then moved down twice (each arrow
# beeps, as a key still waiting after the frame's read does).
record picshow "record:$folder/picshow.gif wait:1500 a down idle:1 wait:400 down idle:1 wait:400 stop esc x"
# The first face down and right, the second down and left, 30 pixels a key.
record facepair "record:$folder/facepair.gif wait:1000 down wait:500 down wait:500 right wait:500 right wait:500 \
D wait:500 L wait:500 L wait:1000 stop esc x"
# Through the first six effects at once; the seventh's bands for 4.4 s.
record effects "esc esc esc esc esc record:$folder/effects.gif esc idle:5 stop esc"
