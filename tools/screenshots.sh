#!/usr/bin/env bash
# Makes the README's screenshots again: tools/screenshots.sh [folder]
# Each program runs headless with a key script whose shot: tokens write what
# the window shows at that moment (320 x 200 PNGs, which the README shows at
# 4:3 as the window does) into the folder, docs/screenshots by default. A
# fixed time seeds picshow's generator, so the same pictures come every time.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
answer_help "$@"

out=${1:-docs/screenshots}
ensure_packages "${build_packages[@]}"
build_preset default >/dev/null
mkdir -p "$out"

shoot() {
  local program=$1 keys=$2
  VGA_DISPLAY=none VGA_TIME=0 "build/default/bin/$program" --keys="$keys"
}

# The portrait as it waits for the first key, then after some palette bursts.
shoot picshow "shot:$out/picshow.png a idle:60 shot:$out/picshow-bursts.png esc x"
# The faces as they start, then moved with the arrows and with D and R.
shoot facepair "shot:$out/facepair.png down right right D R R R R shot:$out/facepair-moved.png esc x"
# The seven effects, each shot a while into it, Esc moving on to the next.
shoot effects "idle:100 shot:$out/effects-1.png esc idle:1 shot:$out/effects-2.png esc
  idle:3000 shot:$out/effects-3.png esc idle:3000 shot:$out/effects-4.png esc
  idle:3000 shot:$out/effects-5.png esc idle:3000 shot:$out/effects-6.png esc
  idle:12 shot:$out/effects-7.png esc"
ls "$out"
