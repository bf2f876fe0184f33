#!/usr/bin/env bash
# The window's entry in the taskbar and the window switcher, as the X server holds it: its title
# is the form's caption in UTF-8 (_NET_WM_NAME), its class the program's name (WM_CLASS), and its
# icon (_NET_WM_ICON) the one the skin component draws in the title bar, since the demo's form and
# application have none: the icon of demo/picture/Icon.ico, which the form description holds,
# pixel for pixel as ImageMagick reads that file. Under openbox; taskbar_entry_nowm runs the same
# case with no window manager.
. "$(dirname "$0")/lib.sh"
e2e_start "${E2E_WM:-openbox}"
demo_start

# property_is <name> <value>: what xprop prints for the window's property, past "<name> = ".
property_is() {
    SEEN=$(xprop -id "$WIN" -notype -f _NET_WM_ICON 32c "$1" 2>&1)
    [ "$SEEN" = "$1 = $2" ] && return
    SEEN=${SEEN:0:200}
    return 1
}
expect "the title is the form's caption" 2 property_is _NET_WM_NAME '"Form1"'
program=$(basename "$DEMO")
expect "the class is the program's name" 2 property_is WM_CLASS "\"$program\", \"${program^}\""

# The icon file as the window's icon: width, height, then each pixel from the top row down as
# 0xAARRGGBB in decimal, 0 where the file hides the pixel.
icon_of_file() {
    local size
    size=$(identify -format '%w, %h' "$1") || return 1
    convert "$1" -depth 8 rgba:- | od -An -v -tu1 -w4 |
        awk -v size="$size" '{ v = $4 == 0 ? 0 : (($4 * 256 + $1) * 256 + $2) * 256 + $3
                               s = s sprintf(", %.0f", v) } END { print size s }'
}
ICON=$(icon_of_file "$PICTURE/Icon.ico")
case $ICON in "16, 16, "*) ;; *) fail "ImageMagick read the icon file as: ${ICON:0:80}" ;; esac
expect "the icon is the title bar's, every pixel as the file holds it" 2 \
    property_is _NET_WM_ICON "$ICON"
pass
