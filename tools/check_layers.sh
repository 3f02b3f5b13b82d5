#!/usr/bin/env bash
# Checks that every source of the platform includes only its own layer and the
# layers below it, as the libraries link: tools/check_layers.sh [vga_ folder]
# Prints each include that reaches upward and exits with 1 if there is one.
set -euo pipefail
. "$(dirname "$0")/packages.sh"
answer_help "$@"
cd "${1:-$(dirname "$0")/../vga_}"

# What each folder may include, besides the language's and the system's headers:
# itself and the folders layers.txt names for it (its row without the library).
allowed_for() {
  awk -v folder="$1" '!/^#/ && $1 == folder { $2 = ""; print }' layers.txt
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
