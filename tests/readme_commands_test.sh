#!/usr/bin/env bash
# Every command the README, HACKING.md and docs/ show, as written: the table
# below holds each one (from their sh blocks, and each command with arguments
# quoted in their text) and what this test does with it, so that the two cannot
# drift apart; those that can run headless run, in a copy of the checkout, and
# must succeed.
#   tests/readme_commands_test.sh BUILD_FOLDER   (the build whose platform tools/dos-cc takes)
# Each script under tools/ answers --help as well, as the README says.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
. "$checkout/tests/support/copy_checkout.sh"
platform_build=$1
readme=$checkout/README.md
pages=("$readme" "$checkout/HACKING.md" "$checkout"/docs/*.md)

# What the test does with each command:
#   run         runs it at the top of the copy, and it must end with 0
#   run-fire    the same in a folder that holds the README's FIRE.C
#   test-args   runs it with cmake, ctest, xvfb-run and npm standing in, which
#               must be handed the arguments after the colon (the suite itself
#               is what ctest runs)
#   help        the tool's usage form: TOOL --help must end with 0
#   skip        not run headless, for the reason given
commands=$(cat <<'END'
run|tools/run.sh picshow --help
skip: opens a window or the terminal display|tools/run.sh picshow
skip: opens a window or the terminal display|tools/run.sh effects --cpu=386
skip: opens a window or the terminal display|VGA_CPU=286 tools/run.sh picshow
skip: serves until stopped (tests/web/server.test.mjs drives the server)|tools/run-web.sh picshow
skip: serves until stopped (tests/web/server.test.mjs drives the server)|tools/run-web.sh effects
skip: serves until stopped (tests/web/server.test.mjs drives the server)|tools/run-web.sh picshow 9000
test-args: --preset default|tools/test.sh
test-args: --preset asan-ubsan|tools/test.sh asan-ubsan
test-args: --preset default -L dos|VGA_REGENERATE_GOLDEN=1 tools/test.sh -L dos
run|VGA_DISPLAY=none VGA_KEYS="a down idle:1 shot:moved.png esc x" build/default/bin/picshow
run|cmake --preset default
skip: runs the headless tests, this one among them|ctest --preset default -L headless
skip: builds every test of the copy; Build.presets shows its jobs|cmake --build --preset default
skip: the web build (tools/test.sh builds it for the web tests)|cmake --preset web
skip: the web build (tools/test.sh builds it for the web tests)|cmake --build --preset web
help|tools/dos-cc [-o OUT] [-I DIR] [-D NAME[=VALUE]] [-U NAME] [-O...] [-g...] [-W...] [-c] [-l LIB] [-L DIR] FILE...
run|tools/dos-cc --help
skip: installs into the user's home (DosCc.WorksInstalledFromAnyFolder installs into a scratch prefix)|cmake --install build/default --prefix ~/.local
skip: the web build, installed into the user's home (web.install installs it into a scratch prefix)|cmake --install build/web --prefix ~/.local
skip: a program of the reader's own (DosCc.TheProgramKeepsItsArguments... runs such a one)|./STARS --help
skip: a program of the reader's own (DosCc.TheProgramKeepsItsArguments... runs such a one)|./STARS --vga-cpu=386
skip: a program of the reader's own (DosCc.TheProgramKeepsItsArguments... runs such a one)|./STARS --vga-help
run-fire|~/checkout/tools/dos-cc FIRE.C
skip: opens a window or the terminal display|./FIRE
run-fire|VGA_DISPLAY=none VGA_KEYS="idle:70 shot:fire.png x" ./FIRE
skip: opens a window or the terminal display|VGA_CPU=386 ./FIRE
help|tools/run.sh PROGRAM [OPTION]...
help|tools/make_recordings.sh [FOLDER]
help|tools/web_server.mjs FOLDER [PORT [PAGE]]
help|tools/test.sh [preset] [ctest arguments]
help|tools/fuzz.sh [seconds]
skip: grows the fuzz corpora for the time given|tools/fuzz.sh grow
help|tools/measure_pace.sh [speed]
END
)

# The pages' commands: each line of their sh blocks without its comment, and
# each span in backquotes (joined across lines) that calls a tool with arguments.
readme_commands() {
  awk '/^```/ { block = !block; shell = block && $0 == "```sh"; next }
       shell { sub(/ +# .*/, ""); sub(/ +$/, ""); if ($0 != "") print }' "${pages[@]}"
  cat "${pages[@]}" | tr '\n' ' ' | grep -o '`[^`]*`' | tr -d '`' |
    grep -E '^(VGA_[A-Z_]+=[^ ]+ )*(tools/|cmake |ctest |\./|\.ci/)[^ ]* [^ ]' | sed 's/  */ /g' || true
}

listed=$(cut -d'|' -f2- <<<"$commands")
while IFS= read -r command; do
  grep -qxF -- "$command" <<<"$listed" || fail "the README shows a command this test does not know: $command"
done < <(readme_commands | sort -u)
while IFS= read -r command; do
  readme_commands | grep -qxF -- "$command" || fail "the README no longer shows: $command"
done <<<"$listed"

# A copy of the checkout as it stands, without its builds, found at ~/checkout.
copy=$scratch/home/checkout
mkdir -p "$scratch/fire" "$scratch/stand-ins"
copy_checkout "$checkout" "$copy"
export HOME=$scratch/home
# tools/dos-cc takes the platform from the build under test rather than building the copy's.
export DOS_CC_BUILD=$platform_build
# The README's FIRE.C: its C block that starts with that name.
awk '/^```c$/ { block = 1; source = ""; next } block && /^```/ { if (source ~ /^\/\* FIRE.C \*\//) printf "%s", source; block = 0; next }
     block { source = source $0 "\n" }' "$readme" >"$scratch/fire/FIRE.C"
[ -s "$scratch/fire/FIRE.C" ] || fail "the README has no FIRE.C"
# Stand-ins that write down their arguments, for the commands that run the whole suite.
for tool in cmake ctest npm; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$tool" "$scratch" >"$scratch/stand-ins/$tool"
done
# xvfb-run runs what follows its options.
printf '#!/bin/sh\nwhile [ "${1#-}" != "$1" ]; do shift; done\nexec "$@"\n' >"$scratch/stand-ins/xvfb-run"
chmod +x "$scratch/stand-ins/"*

# As the README says, each script under tools/ answers --help with how to call
# it (the comment at its top), status 0, and runs nothing.
while IFS= read -r tool; do
  runner=()
  [[ "$tool" != *.mjs ]] || runner=(node)
  (cd "$copy" && "${runner[@]}" "$tool" --help) >"$scratch/out" 2>&1 || fail "$tool --help: $(tail -3 "$scratch/out")"
  grep -qF "${tool##*/}" "$scratch/out" || fail "$tool --help does not say how to call it: $(head -3 "$scratch/out")"
done < <(cd "$copy" && { find tools -type f -perm -u+x; echo tools/web_server.mjs; } | sort)
[ ! -d "$copy/build" ] || fail "a --help built something: $(ls "$copy/build")"
while IFS='|' read -r mode command; do
  case "$mode" in
    run | run-fire)
      folder=$copy
      [ "$mode" = run ] || folder=$scratch/fire
      (cd "$folder" && bash -c "$command") >"$scratch/out" 2>&1 || fail "$command: $(tail -5 "$scratch/out")" ;;
    test-args:*)
      rm -f "$scratch/calls"
      (cd "$copy" && PATH=$scratch/stand-ins:$PATH bash -c "$command") >"$scratch/out" 2>&1 ||
        fail "$command: $(tail -5 "$scratch/out")"
      grep -qxF "ctest ${mode#test-args: }" "$scratch/calls" 2>/dev/null ||
        fail "$command: ctest was run as '$(grep '^ctest' "$scratch/calls" 2>/dev/null)', not with ${mode#test-args: }" ;;
    help)
      tool=${command%% *}
      runner=()
      [[ "$tool" != *.mjs ]] || runner=(node)
      (cd "$copy" && "${runner[@]}" "$tool" --help) >"$scratch/out" 2>&1 || fail "$tool --help: $(tail -5 "$scratch/out")" ;;
    skip:*) ;;
    *) fail "unknown mode $mode" ;;
  esac
done <<<"$commands"
[ ! -f "$copy/moved.png" ] && fail "picshow's shot:moved.png was not written"
[ ! -f "$scratch/fire/fire.png" ] && fail "FIRE's shot:fire.png was not written"
[ "$failures" -eq 0 ]
