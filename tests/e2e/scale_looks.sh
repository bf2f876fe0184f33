#!/usr/bin/env bash
# The demo at scale 2 on a 3840x2160 screen (Xft.dpi 192 in the X resources under openbox,
# KORVEL_SCALE=2 with no window manager) looks like the demo at twice the
# size, sharp, and behaves as at scale 1: its corners and caption buttons are the skin's @2x
# pieces pixel for pixel, its caption is about twice as tall as at scale 1 and not the 1x text
# enlarged, the hot and pressed looks come up over the buttons at their doubled places, the
# title-bar drag, the grip (18 pixels now), maximize and restore work, the shaped picture skin's
# outline is its 1x outline doubled, and its close button ends the program. Under openbox; scale_looks_nowm runs it with no window manager.
. "$(dirname "$0")/lib.sh"
e2e_start "${E2E_WM:-openbox}" 3840x2160
S=2

# The yellow caption in the title bar between the icon and the buttons, cut out of the latest
# screenshot as white on black and trimmed to the text: written to <file>, its size echoed.
caption_text() {
    local scale=$1 out=$2
    convert "$SHOT" -crop "$((300 * scale))x$((TITLE_H * scale))+$((X + 28 * scale))+$Y" +repage \
        -fuzz 35% -fill white -opaque '#ffff00' -fill black +opaque white -trim +repage "$out"
    identify -format '%w %h' "$out"
}
# The shaped picture skin's outline: in the latest screenshot, the desktop shows through the
# left half of the window exactly where the 1x picture is of the form's key colour (red), each
# of its pixels as an S x S block.
outline_doubled() {
    convert "$SHOT" -crop "$((400 * S))x$((600 * S))+$X+$Y" +repage -fill white \
        +opaque "#$DESKTOP" -fill black -opaque "#$DESKTOP" "$SHOTS/outline.png"
    convert "$PICTURE/LeftTop.bmp" -crop 400x600+0+0 +repage -fill white +opaque '#ff0000' \
        -fill black -opaque '#ff0000' -sample $((S * 100))% "$SHOTS/outline-1x.png"
    identical "$SHOTS/outline.png" "$SHOTS/outline-1x.png"
}
# The caption buttons at scale 2: their places and frames are doubled.
button2_left() { echo $((X + W - S * ${1^^}_RIGHT)); }
button2_look() {
    local name=$1 k=$2 right
    case $name in minimize) right=$MINIMIZE_RIGHT ;; maximize) right=$MAXIMIZE_RIGHT ;; close) right=$CLOSE_RIGHT ;; esac
    shows_piece $((X + W - S * right)) $((Y + S * BUTTON_TOP)) "$PAK2/${name^}@2x.bmp" \
        $((k * S * FRAME_W)) 0 $((S * FRAME_W)) $((S * FRAME_H))
}
button2_centre() {
    local right
    case $1 in minimize) right=$MINIMIZE_RIGHT ;; maximize) right=$MAXIMIZE_RIGHT ;; close) right=$CLOSE_RIGHT ;; esac
    echo $((X + W - S * right + S * FRAME_W / 2)) $((Y + S * BUTTON_TOP + S * FRAME_H / 2))
}

# The caption at scale 1 first, on the same screen, for the comparison.
export KORVEL_SCALE=1
demo_launch
park
expect_screen "scale 1: the caption is drawn" 10 eval 'caption_text 1 "$SHOTS/caption-1x.png" >/dev/null'
read -r tw1 th1 < <(caption_text 1 "$SHOTS/caption-1x.png")
log "the caption at scale 1: ${tw1}x$th1"
stop "$DEMO_PID"
DEMO_PID=""

if [ "${E2E_WM:-openbox}" = openbox ]; then
    unset KORVEL_SCALE
    xrdb -nocpp -merge <<<"Xft.dpi: $((96 * S))"
else
    export KORVEL_SCALE=$S
fi
demo_launch
expect "the window is 1600x1200 in the middle of the screen" 10 at 1120 480 1600 1200
park
corners() {
    shows_pieces "$X $Y $PAK2/LeftTop@2x.bmp 0 0 48 18" \
        "$((X + W - 48)) $Y $PAK2/RightTop@2x.bmp 0 0 48 12" \
        "$X $((Y + H - 32)) $PAK2/LeftDown@2x.bmp" \
        "$((X + W - 32)) $((Y + H - 32)) $PAK2/RightDown@2x.bmp" &&
        button2_look minimize 0 && button2_look maximize 0 && button2_look close 0
}
expect_screen "the corners and the buttons are the @2x pieces, pixel for pixel" 10 corners
text2() {
    read -r tw2 th2 < <(caption_text 2 "$SHOTS/caption-2x.png")
    SEEN="the caption ${tw2}x$th2 against ${tw1}x$th1 at scale 1"
    # Hinting rounds each size its own way: between 1.8 and 2.25 times as large.
    [ $((th2 * 10)) -ge $((th1 * 18)) ] && [ $((th2 * 100)) -le $((th1 * 225)) ] &&
        [ $((tw2 * 10)) -ge $((tw1 * 18)) ] && [ $((tw2 * 100)) -le $((tw1 * 225)) ]
}
expect_screen "the caption is about twice as tall and as wide as at scale 1" 10 text2
convert "$SHOTS/caption-1x.png" -sample 200% "$SHOTS/caption-1x-doubled.png"
expect "the caption is drawn at the larger size, not the 1x text enlarged" 1 \
    eval '! identical "$SHOTS/caption-1x-doubled.png" "$SHOTS/caption-2x.png"'

# Hot, pressed, then off the button with the button held: nothing happens.
read -r cx cy < <(button2_centre close)
xdotool mousemove "$cx" "$cy"
expect_screen "the close button turns hot at its doubled place" 10 button2_look close 1
xdotool mousedown 1
expect_screen "and pressed" 10 button2_look close 2
xdotool mousemove $((X + 400)) $((Y + 400))
sleep 0.2
xdotool mouseup 1
expect_screen "off the button it is normal again, and the window stays" 10 button2_look close 0

# The title bar drags the window.
drag $((X + 600)) $((Y + 30)) $((X + 700)) $((Y + 80))
expect "a drag by the title bar moves the window" 10 at 1220 530 1600 1200
# The grip is 18 pixels now: a press 14 pixels inside the corner takes it.
drag $((X + W - 14)) $((Y + H - 14)) $((X + W - 14 - 300)) $((Y + H - 14 - 200))
expect "the grip resizes the window" 10 at 1220 530 $((1600 - 14 - 300)) $((1200 - 14 - 200))
park
geometry
NORMAL="$X $Y $W $H"
read -r mx my < <(button2_centre maximize)
click_at "$mx" "$my"
expect "the maximize button maximizes" 10 eval 'geometry && [ "$W" -eq 3840 ]'
park
expect_screen "the maximized window shows the restore look" 10 button2_look maximize 1
read -r mx my < <(button2_centre maximize)
click_at "$mx" "$my"
expect "a second click restores" 10 at $NORMAL
# The speed button, at its doubled place, switches to the picture skin at its stable size.
click_at $((X + W - S * SPEED_RIGHT - SPEED_W)) $((Y + H - S * SPEED_BOTTOM - SPEED_H))
expect "the skin switch gives the window its stable size" 10 \
    eval 'geometry && [ "$W $H" = "1600 1200" ]'
park
expect_screen "the picture skin's outline is its 1x outline doubled" 10 outline_doubled
click_at $((X + W - S * PIC_CLOSE_RIGHT + PIC_FRAME)) $((Y + S * PIC_CLOSE_TOP + PIC_FRAME))
expect "its close button ends the program" 10 demo_ended
expect "with code 0" 1 test "$DEMO_CODE" = 0
pass
