#!/usr/bin/env bash
# Checks the emulated processor's pace in a window, in a virtual X server:
#   tools/measure_pace.sh [speed]     (386 by default)
# Runs picshow twice at that speed, for about one and about four seconds of
# frames (a key script of idles), and compares the difference of their real
# run times with the difference of their emulated times (the cycles each run
# traced, at the speed's cycles per millisecond), so that opening and closing
# the window count for nothing. Exits with 1 when they differ by over 5 %.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
answer_help "$@"

speed=${1:-386}
if [ -z "${MEASURE_PACE_IN_X:-}" ]; then
  ensure_packages "${build_packages[@]}" xvfb xauth
  build_preset default >/dev/null
  MEASURE_PACE_IN_X=1 exec xvfb-run --auto-servernum --server-args="-screen 0 1600x1200x24" "$0" "$speed"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case "$speed" in
  8086) cycles_per_ms=4770 ;;
  286) cycles_per_ms=12000 ;;
  386) cycles_per_ms=33000 ;;
  486) cycles_per_ms=66000 ;;
  *) cycles_per_ms=$speed ;;
esac

# Prints the run's real milliseconds and its emulated milliseconds.
run() {
  local idles=$1
  local start end cycles
  start=$(date +%s%N)
  VGA_DISPLAY=window VGA_CPU=$speed VGA_TRACE="$work/trace" SDL_AUDIODRIVER=dummy \
    VGA_KEYS="a idle:$idles esc x" build/default/bin/picshow
  end=$(date +%s%N)
  cycles=$(sed -n 's/^cycles //p' "$work/trace")
  echo "$(((end - start) / 1000000)) $((cycles / cycles_per_ms))"
}

measure() {
  read -r short_real short_emulated < <(run 50)
  read -r long_real long_emulated < <(run 200)
  real=$((long_real - short_real))
  emulated=$((long_emulated - short_emulated))
  echo "VGA_CPU=$speed: $emulated ms emulated in $real ms real"
  awk -v real="$real" -v emulated="$emulated" 'BEGIN {
    off = (real - emulated) / emulated * 100
    printf "off by %.1f %% (limit 5 %%)\n", off
    exit (off > 5 || off < -5) ? 1 : 0
  }'
}

measure
