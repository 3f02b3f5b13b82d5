#!/usr/bin/env bash
# Remakes the character fonts in vga_/machine/ from Debian's font packages,
# installing them first: tools/font/make_fonts.sh   (see README.md beside it)
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/packages.sh
answer_help "$@"

ensure_packages "${font_packages[@]}"
python3 tools/font/make_fonts.py
