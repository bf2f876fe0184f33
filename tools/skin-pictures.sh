#!/usr/bin/env bash
# Draws the pictures of docs/skins.md with korvel-skin render from the demo's two skins.
# usage: tools/skin-pictures.sh path/to/korvel-skin
# Needs ImageMagick's convert to cut the pictures down; the pixels are render's own.
set -euo pipefail
tool=$(readlink -f "$1")
cd "$(dirname "$(readlink -f "$0")")/.."
out=docs/skins
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The file skin, whole, at a small size.
"$tool" render demo/pak2 -o "$out/pak2.png" --size 480x240 --caption "My program" \
    --icon demo/picture/Icon.ico

# The file skin at 1x and at 2x side by side, the 2x window drawn from pak2's @2x pieces.
for scale in 1 2; do
    "$tool" render demo/pak2 -o "$tmp/scale$scale.png" --size 240x120 --scale "$scale" \
        --caption "My program" --icon demo/picture/Icon.ico
done
convert "$tmp/scale1.png" \( -size 16x1 xc:none \) "$tmp/scale2.png" -background none \
    -gravity north +append +repage "$out/pak2-scales.png"

# The right end of its title bar in each look: normal, close hot, close pressed, maximized.
looks=("" "--hot close" "--pressed close" "--maximized")
parts=()
for i in "${!looks[@]}"; do
    # shellcheck disable=SC2086
    "$tool" render demo/pak2 -o "$tmp/look$i.png" --size 480x240 ${looks[$i]}
    convert "$tmp/look$i.png" -crop 104x34+376+0 +repage "$tmp/part$i.png"
    parts+=("$tmp/part$i.png")
done
convert "${parts[@]}" -background none -splice 0x4 -append -chop 0x4 "$out/pak2-buttons.png"

# The demo's picture skin laid out as a file skin: its whole-window picture as LeftTop, its close
# strip, and the places the demo gives them. Its red margin is cut out of the window.
cp demo/picture/LeftTop.bmp demo/picture/Close.bmp "$tmp/"
printf '%s\r\n' "[SKIN]" CAPTION_HEIGHT=50 CAPTION_HPOS=50 CAPTION_VPOS=1 STABLEHEIGHT=600 \
    STABLEWIDTH=800 ICONLEFT=4 ICONTOP=4 LOCKSIZE=1 IMGCLOSEPOS_RIGHT=115 IMGCLOSEPOS_TOP=24 \
    IMGMAXIMIZEPOS_RIGHT=38 IMGMAXIMIZEPOS_TOP=8 IMGMINIMIZEPOS_RIGHT=53 IMGMINIMIZEPOS_TOP=8 \
    > "$tmp/skin.ini"
"$tool" render "$tmp" -o "$tmp/picture.png" --caption ""
convert "$tmp/picture.png" -crop 300x130+500+0 +repage "$out/picture-outline.png"
ls -l "$out"
