#!/usr/bin/env bash
# Checks that every source of the platform includes only its own layer and the
# layers below it, as the libraries link: tools/check_layers.sh [vga_ folder]
# Prints each include that reaches upward and exits with 1 if there is one.
set -euo pipefail
. "$(dirname "$0")/packages.sh"
answer_help "$@"
cd "${1:-$(dirname "$0")/../vga_}"

# What each folder may include, besides the language's and the system's headers.
allowed_for() {
  case "$1" in
    machine) echo "machine" ;;
    picture) echo "machine picture" ;;
    dos) echo "machine dos dos_compilers/include/vga_dos" ;;
    dos_compilers) echo "machine dos dos_compilers dos_compilers/include/vga_dos" ;;
    # The DOS compilers' headers, for programs built by tools/dos-cc: their own only.
    dos_compilers/include) echo "vga_dos" ;;
    display) echo "machine picture display" ;;
    display/sound) echo "machine display/sound" ;;
    display/window | display/terminal) echo "machine picture display display/sound $1" ;;
    display/web) echo "machine picture display display/web" ;;
    settings) echo "machine picture dos settings" ;;
    platform) echo "machine picture dos dos_compilers settings display display/sound display/window display/terminal display/web platform" ;;
    .) echo "machine dos" ;;
    *) echo "" ;;
  esac
}

status=0
while IFS= read -r source; do
  folder=$(dirname "${source#./}")
  allowed=$(allowed_for "$folder")
  while IFS= read -r included; do
    included_folder=$(dirname "$included")
    # A file beside the source, such as a generated table.
    [ "$included_folder" = . ] && continue
    if [[ " $allowed " != *" $included_folder "* ]]; then
      echo "$source includes $included, above its layer"
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$source")
done < <(find . -name '*.h' -o -name '*.cpp' | sort)
exit "$status"
