#!/usr/bin/env bash
# Builds the programs' web pages and serves them on this machine:
#   tools/run-web.sh picshow|facepair|effects [PORT]
# Prints the page's address (port 8086 by default) and serves until Ctrl-C;
# the settings go in the address's query string, as in
#   http://127.0.0.1:8086/effects.html?VGA_CPU=386
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
# In a checkout the tools' functions are beside this; installed, only the pages are,
# and the user calls it by its installed name.
name=tools/run-web.sh
usage() { echo "usage: $name picshow|facepair|effects [PORT]"; }
if [ -f tools/packages.sh ]; then
  . tools/packages.sh
  answer_help "$@"
else
  name=vga-run-web
  case "${1:-}" in
    -h | --help) usage; exit 0 ;;
  esac
fi

program=${1:-picshow}
port=${2:-8086}
case "$program" in
  picshow | facepair | effects) ;;
  *) usage >&2; exit 2 ;;
esac
# Checked before the build, as the server would only after it.
[[ "$port" =~ ^[0-9]{1,5}$ ]] && [ "$port" -le 65535 ] ||
  { echo "$name: not a port number (0 to 65535): $port" >&2; exit 2; }
# Installed (cmake --install of the web build): the pages are there, built.
if [ -d share/vga_programs/web ]; then
  exec node share/vga_programs/web_server.mjs share/vga_programs/web "$port" "$program.html"
fi
ensure_packages cmake make "${web_packages[@]}"
announce_first_build web
build_preset web --target picshow facepair effects >/dev/null
exec node tools/web_server.mjs build/web/bin "$port" "$program.html"
