#!/usr/bin/env bash
# Builds one program (picshow when none is named) and runs it in the folder it
# is called from, so that relative paths and screenshots land there:
#   tools/run.sh picshow|facepair|effects [OPTION]...
# The whole build, which cmake --install needs, is cmake --build --preset default.
# The options and the VGA_ settings of the environment pass through to the
# program (see the README, or the program's --help).
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
. "$checkout/tools/packages.sh"
answer_help "$@"

program=${1:-picshow}
case "$program" in
  picshow | facepair | effects) ;;
  *) echo "usage: tools/run.sh picshow|facepair|effects [OPTION]..." >&2; exit 2 ;;
esac
shift $(($# > 0 ? 1 : 0))
ensure_packages "${build_packages[@]}"
# Only the program asked for: the tests and their programs are tools/test.sh's.
(cd "$checkout" && announce_first_build default && build_preset default --target "$program" >/dev/null)
exec "$checkout/build/default/bin/$program" "$@"
