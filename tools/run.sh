#!/usr/bin/env bash
# Builds the programs and runs one: tools/run.sh picshow|facepair|effects
# The VGA_ settings of the environment pass through (see the README).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh

program=${1:-picshow}
case "$program" in
  picshow | facepair | effects) ;;
  *) echo "usage: tools/run.sh picshow|facepair|effects" >&2; exit 2 ;;
esac
ensure_packages "${build_packages[@]}"
build_preset default >/dev/null
exec "build/default/bin/$program"
