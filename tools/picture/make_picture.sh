#!/usr/bin/env bash
# Builds picshow/image.pgm (114x124, 8-bit grey) from the astronaut photograph
# shipped in Debian's python3-skimage package. See README.md beside this file.
#
#   tools/picture/make_picture.sh [SOURCE.png]
#
# Without SOURCE the package is fetched with apt-get download and unpacked
# in a temporary folder; nothing is installed.
set -euo pipefail
. "$(dirname "$0")/../packages.sh"
answer_help "$@"

pkg=python3-skimage
pkg_version=0.19.3-8
member=usr/lib/python3/dist-packages/skimage/data/astronaut.png
source_sha256=88431cd9653ccd539741b555fb0a46b61558b301d4110412b5bc28b5e3ea6cb5

width=114
height=124
# Bytes the program draws: rows 0-114 plus the first byte of row 115.
drawn=13111
levels=54
lowest=5

here=$(cd "$(dirname "$0")" && pwd)
out="$(cd "$here/../.." && pwd)/picshow/image.pgm"

die() { echo "make_picture: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Some machines put a non-ImageMagick "convert" first on PATH.
convert=""
for c in "${CONVERT:-}" convert /usr/bin/convert; do
    [ -n "$c" ] || continue
    if "$c" -version 2>/dev/null | grep -q ImageMagick; then convert=$c; break; fi
done
[ -n "$convert" ] || die "ImageMagick's convert not found (apt-get install imagemagick)"

if [ $# -ge 1 ]; then
    src=$1
else
    (cd "$work" && apt-get download "$pkg=$pkg_version" >/dev/null 2>&1) \
        || die "apt-get download $pkg=$pkg_version failed (run apt-get update first?)"
    dpkg-deb -x "$work"/"$pkg"_*.deb "$work/pkg"
    src="$work/pkg/$member"
fi
[ -f "$src" ] || die "$src: no such file"
echo "$source_sha256  $src" | sha256sum -c --quiet - >/dev/null 2>&1 \
    || die "$src: checksum differs from the $pkg $pkg_version original"

# Head and shoulders, cropped to the table's 114:124 aspect. The bottom nine
# rows (never drawn) carry on into the suit's collar ring. TV luma keeps the
# orange suit darker than the face; a mild S-curve lifts the face off the
# light backdrop. Then stretch to full range and quantize to 54 evenly spaced
# values from 5 to 255: 5 keeps clear of the background's index 0, and the
# steps of 4-5 give every value its own palette grey (v >> 2).
"$convert" "$src" -strip \
    -crop 264x287+88+2 +repage \
    -grayscale Rec601Luma \
    -sigmoidal-contrast 3x55% \
    -resize "${width}x${height}!" \
    -auto-level \
    -fx "($lowest + round(round(u * ($levels - 1)) * (255 - $lowest) / ($levels - 1))) / 255" \
    -depth 8 "pgm:$work/image.pgm"

# Check the result before replacing the checked-in file.
header=$(head -c 15 "$work/image.pgm" | tr '\n' ' ')
[ "$header" = "P5 $width $height 255 " ] || die "unexpected PGM header: $header"
size=$(stat -c %s "$work/image.pgm")
[ "$size" -eq $((15 + width * height)) ] || die "unexpected PGM size $size"
values=$(tail -c $((width * height)) "$work/image.pgm" | head -c "$drawn" \
    | od -An -v -tu1 | tr -s ' ' '\n' | sed '/^$/d' | sort -nu)
count=$(wc -l <<<"$values")
min=$(head -n1 <<<"$values")
[ "$count" -eq "$levels" ] || die "drawn part has $count distinct values, not $levels"
[ "$min" -ge "$lowest" ] || die "drawn part has value $min below $lowest"

mv "$work/image.pgm" "$out"
echo "wrote $out ($count distinct values in the drawn part, $min-$(tail -n1 <<<"$values"))"
