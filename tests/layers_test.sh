#!/usr/bin/env bash
# The layer check and the build, each on a scratch copy with one change:
#   tests/layers_test.sh includes  an include added to a source fails the layer
#                                  check, or passes it, as the table says
#   tests/layers_test.sh links     a table that lets a folder include more than
#                                  its library links stops the build's configure
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
. "$checkout/tests/support/copy_checkout.sh"

check_includes() {
  # source in vga_/, the header it is made to include, and whether the check passes.
  local probes=(
    "settings/key_script.cpp display/window/window_display.h fails"
    "dos/console.cpp display/window/window_display.h fails"
    "dos_compilers/compiler_library.cpp settings/settings.h fails"
    "display/window/open_window.cpp platform/startup.h fails"
    "settings/settings.cpp dos/host.h passes"
    "platform/startup.cpp dos_compilers/compiled_code.h passes"
  )
  local probe source header expected output
  for probe in "${probes[@]}"; do
    read -r source header expected <<<"$probe"
    rm -rf "$scratch/vga_"
    cp -r "$checkout/vga_" "$scratch/vga_"
    echo "#include \"$header\"" >>"$scratch/vga_/$source"
    if output=$("$checkout/tools/check_layers.sh" "$scratch/vga_"); then
      [ "$expected" = passes ] || fail "$source including $header passes the layer check"
    else
      [ "$expected" = fails ] || fail "$source including $header fails the layer check: $output"
      [ "$output" = "./$source includes $header, above its layer" ] ||
        fail "$source including $header: the check says '$output'"
    fi
  done
}

check_links() {
  # The picture's row lets it include the DOS services, which vga_picture does not link.
  copy_checkout "$checkout" "$scratch/checkout"
  sed -i 's/^\(picture  *vga_picture  *machine\)$/\1 dos/' "$scratch/checkout/vga_/layers.txt"
  grep -q '^picture .* machine dos$' "$scratch/checkout/vga_/layers.txt" || fail "no picture row to change"
  local output
  if output=$(cmake -S "$scratch/checkout" -B "$scratch/build" 2>&1); then
    fail "the configure passes with a table the links do not follow"
  # CMake wraps the message's lines.
  elif [[ "$(echo "$output" | tr -s ' \n' '  ')" != *"vga_picture links vga_machine, but vga_/layers.txt lets picture/ include the folders of vga_dos vga_machine"* ]]; then
    fail "the configure stops, but not on the table: $output"
  fi
}

"check_$1"
[ "$failures" -eq 0 ]
