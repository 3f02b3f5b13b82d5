#!/usr/bin/env bash
# Measures what the window costs, in a virtual X server: tools/measure_window.sh
#  - the CPU that picshow's process takes over 10 s while it animates; at full
#    speed its own thread runs flat out, so the display's share is the rest;
#  - the CPU that facepair's process takes over 10 s while it waits for a key;
#  - the same while its second face moves by a key script at VGA_CPU=8086, and
#    effects' process while its last stage draws its bands at VGA_CPU=386;
#  - beside each, the CPU of the X server, which copies what the window presents;
#  - the fire of tests/dos_programs waiting for the retrace, at full speed
#    against VGA_CPU=386, and its frames a second;
#  - the time from a start to the first frame, the median of 10;
#  - facepair's key-to-screen latency over 100 keys typed with xdotool, as the
#    window logs it (VGA_LATENCY_LOG), at the 95th percentile.
# Each figure is printed beside its limit; the exit status is 1 when one is over.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
answer_help "$@"

ensure_packages "${build_packages[@]}" "${bench_packages[@]}"
build_preset bench >/dev/null
programs=$PWD/build/bench/bin
work=$(mktemp -d)
server=
program=
finish() {
  if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# A screen on which the window opens at 1280 x 960.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY
ticks_per_second=$(getconf CLK_TCK)
over=0

# Starts a program in a window with the given settings, its standard error
# into the work folder, and waits for the window; sets program and window.
start() {
  local name=$1
  shift
  (cd "$work" && exec env VGA_DISPLAY=window "$@" "$programs/$name" 2>>"$work/$name.err") &
  program=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$program" 2>/dev/null | head -n1 || true)
  if [ -z "$window" ]; then
    echo "$name opened no window:" >&2
    cat "$work/$name.err" >&2
    exit 1
  fi
}

stop() {
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=
}

# User and system time so far of a process or one of its threads, in clock ticks.
cpu_ticks() { sed 's/.*) //' "$1/stat" | awk '{ print $12 + $13 }'; }

now() { date +%s.%N; }

# Arithmetic on decimals.
calculate() { awk "BEGIN { print $1 }"; }

# Prints a figure beside its limit and whether it holds.
report() {
  local name=$1 value=$2 limit=$3 unit=$4 verdict=holds
  if [ "$(calculate "$value <= $limit")" != 1 ]; then
    verdict=OVER
    over=1
  fi
  printf '%-50s %7.1f %-2s  at most %s %s  %s\n' "$name" "$value" "$unit" "$limit" "$unit" "$verdict"
}

# The share of one core the process takes over the next 10 s, in per cent, and
# the X server's (server_cpu); with "display", that of every thread but the
# busiest one other than the main thread, which is the program's own.
measure_cpu() {
  local share_of=${1:-} process=/proc/$program task spent busiest=0
  declare -A before
  for task in "$process"/task/*; do before[$task]=$(cpu_ticks "$task"); done
  local total_before server_before start
  total_before=$(cpu_ticks "$process")
  server_before=$(cpu_ticks "/proc/$server")
  start=$(now)
  sleep 10
  local total=$(($(cpu_ticks "$process") - total_before))
  local server_total=$(($(cpu_ticks "/proc/$server") - server_before))
  if [ "$share_of" = display ]; then
    for task in "$process"/task/*; do
      [ "$task" = "$process/task/$program" ] && continue
      spent=$(($(cpu_ticks "$task") - ${before[$task]:-0}))
      [ "$spent" -gt "$busiest" ] && busiest=$spent
    done
  fi
  local seconds
  seconds=$(calculate "$(now) - $start")
  whole_cpu=$(calculate "100 * $total / $ticks_per_second / $seconds")
  cpu=$(calculate "100 * ($total - $busiest) / $ticks_per_second / $seconds")
  server_cpu=$(calculate "100 * $server_total / $ticks_per_second / $seconds")
}

# Prints a figure for information, without a limit.
note() { printf '%-50s %7.1f %s\n' "$1" "$2" "$3"; }

echo "The window at 1280 x 960 in Xvfb ($DISPLAY)"

# Real key events, to the window that has the focus.
press() {
  xdotool windowfocus --sync "$window"
  xdotool key "$@"
}

start picshow
# The first key starts the frame loop.
sleep 1
press a
sleep 1
measure_cpu display
stop
report "picshow animating, 10 s: the display's CPU" "$cpu" 5 %
note "  the whole process, its program's thread unpaced" "$whole_cpu" %
note "  the X server" "$server_cpu" %

start picshow VGA_CPU=386
sleep 1
press a
sleep 1
measure_cpu
stop
note "  the whole process at VGA_CPU=386" "$cpu" %
note "  the X server" "$server_cpu" %

# Beside a display the program runs its paced copy even at full speed. Its
# frames over 5 s, counted in its trace (two polls a frame), which each pause
# writes out up to the pause.
polls() { grep -c '^kbhit' "$work/picshow.trace" || true; }
start picshow VGA_TRACE="$work/picshow.trace"
sleep 1
press a
sleep 1
press Pause
sleep 0.5
first=$(polls)
press Pause
sleep 5
press Pause
sleep 0.5
last=$(polls)
stop
printf '%-50s %7.0f\n' "picshow's frames a second in the window, full speed" "$(calculate "($last - $first) / 2 / 5")"

# tests/dos_programs/fire.c waits for the vertical retrace before each frame,
# polling 3DAh through every scan line; at full speed that wait must sleep, as
# the paced one at VGA_CPU=386 does. A wait that spins takes a whole core; one
# that sleeps leaves the display's share and the looks that the compiler pass
# puts in fire's loops, 6.4 % here. Since the pass counts fire's own work, at
# VGA_CPU=386 it no longer keeps 70 frames a second, so that figure is shown
# beside it, not taken as its limit. Its frames over 5 s as picshow's, a kbhit
# a frame.
start fire VGA_CPU=386
sleep 1
measure_cpu
stop
paced_cpu=$cpu
start fire VGA_TRACE="$work/fire.trace"
sleep 1
measure_cpu
frames() { grep -c '^kbhit' "$work/fire.trace" || true; }
press Pause
sleep 0.5
first=$(frames)
press Pause
sleep 5
press Pause
sleep 0.5
last=$(frames)
stop
report "fire's retrace wait at full speed, 10 s: the process's CPU" "$cpu" 10 %
note "  at VGA_CPU=386, a few frames a second" "$paced_cpu" %
fire_frames=$(calculate "($last - $first) / 5")
note "  its frames a second" "$fire_frames" ""
report "  the frames a second it falls short of 70.086" "$(calculate "70.086 - $fire_frames")" 1 ""

start facepair
sleep 1
measure_cpu
stop
report "facepair waiting for a key, 10 s: the process's CPU" "$cpu" 0.5 %
note "  the X server" "$server_cpu" %

# The second face moving right and left by turns with no one typing: a key
# script of moves, at the pace of an 8086, which redraws for a third of a
# second at each.
moves=""
for _ in $(seq 20); do moves+="R L "; done
start facepair VGA_CPU=8086 VGA_KEYS="$moves"
sleep 1
measure_cpu
stop
note "facepair moving a face at VGA_CPU=8086, 10 s: the process's CPU" "$cpu" %
note "  the X server" "$server_cpu" %

# Esc ends each of effects' stages; the seventh draws a quarter of the screen
# at a time, a band every 0.7 s at VGA_CPU=386.
start effects VGA_CPU=386
sleep 1
for _ in 1 2 3 4 5 6; do
  press Escape
  sleep 1
done
measure_cpu
stop
note "effects' bands at VGA_CPU=386, 10 s: the process's CPU" "$cpu" %
note "  the X server" "$server_cpu" %

# From the start of a program that prints a line as soon as it runs, to that
# line: the display opens before the program runs and shows its first frame
# at once. Ten starts with the sound as it comes (this machine may have no
# audio device) by turns with ten on SDL's silent driver, the median of each.
start_to_line_ms() {
  local begin line
  rm -f "$work/line"
  mkfifo "$work/line"
  begin=$(now)
  (cd "$work" && exec env VGA_DISPLAY=window "$@" "$programs/first_line" >"$work/line" 2>>"$work/first_line.err") &
  program=$!
  read -r -t 5 line <"$work/line" || true
  calculate "1000 * ($(now) - $begin)"
  stop
}
median() { sort -n | awk '{ value[NR] = $1 } END { print value[int((NR + 1) / 2)] }'; }
with_sound=()
silent=()
for _ in $(seq 10); do
  with_sound+=("$(start_to_line_ms)")
  silent+=("$(start_to_line_ms SDL_AUDIODRIVER=dummy)")
done
first_frame=$(printf '%s\n' "${with_sound[@]}" | median)
silent_first_frame=$(printf '%s\n' "${silent[@]}" | median)
report "start to the first frame, median of 10" "$first_frame" 40 ms
note "  with SDL_AUDIODRIVER=dummy" "$silent_first_frame" ms
report "  the ratio of the two" "$(calculate "$first_frame / $silent_first_frame")" 1.25 ""

# Capital R and L move the second face right and left: every key changes the picture.
start facepair VGA_LATENCY_LOG="$work/latency.log"
sleep 1
for _ in $(seq 50); do
  for key in shift+r shift+l; do
    press "$key"
    sleep 0.1
  done
done
sleep 0.5
stop
keys=$(wc -l <"$work/latency.log")
[ "$keys" -eq 100 ] || echo "the window logged $keys keys of 100" >&2
read -r median percentile_95 slowest < <(sort -n "$work/latency.log" | awk '
  { value[NR] = $1 }
  END { print value[int((NR + 1) / 2)], value[int(NR * 0.95 + 0.999)], value[NR] }')
report "facepair key to screen, 95th percentile of $keys" "$percentile_95" 29 ms
printf '%-50s %7.1f ms, slowest %.1f ms\n' "  the median" "$median" "$slowest"

exit "$over"
