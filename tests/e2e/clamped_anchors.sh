#!/usr/bin/env bash
# A window the screen clamps keeps "Zmień skórkę" (anchored right and bottom) at its distances
# from those edges, at the display scale: at scale 3 on a 1920x1080 screen, under openbox, the
# 2400x1800 form is cut down to the screen, and a click where the button belongs switches to the
# picture skin (its cut-out margin shapes the window) and back; shrunk with the grip, the window
# still has the button there. clamped_anchors_small runs the same at scale 1 on a
# 640x480 screen with no window manager, where the button used to cover the grip.
. "$(dirname "$0")/lib.sh"
SCREEN_W=${CLAMP_SCREEN_W:-1920} SCREEN_H=${CLAMP_SCREEN_H:-1080} K=${CLAMP_SCALE:-3}
e2e_start "${E2E_WM:-openbox}" "${SCREEN_W}x$SCREEN_H"
export KORVEL_SCALE=$K

# The speed button's centre at the window's current geometry, at the scale.
speed_at() {
    echo $((X + W - K * (SPEED_RIGHT + SPEED_W / 2))) $((Y + H - K * (SPEED_BOTTOM + SPEED_H / 2)))
}
within_screen() { geometry && [ "$W" -le "$SCREEN_W" ] && [ "$H" -le "$SCREEN_H" ] && [ "$W" -gt 0 ]; }
full_shape() { geometry && shape_is "${W}x$H+0+0"; }
cut_shape() { geometry && ! shape_is "${W}x$H+0+0"; }

demo_launch
expect "the window is clamped to the screen" 10 within_screen
expect "the file skin's window is not shaped" 5 full_shape
sleep 0.5
# click_speed_button: a click where the button belongs at the window's current geometry.
click_speed_button() {
    local sx sy
    geometry
    read -r sx sy < <(speed_at)
    click_at "$sx" "$sy"
    park
}
click_speed_button
expect "the button at its anchored place switches to the picture skin" 10 cut_shape
click_speed_button
expect "and back to the file skin" 10 full_shape

# The grip, in the bottom-right corner, takes the window 300 x 200 smaller: the corner follows
# the pointer.
geometry
w0=$W h0=$H
drag $((X + W - 2)) $((Y + H - 2)) $((X + W - 300)) $((Y + H - 200))
park
expect "the grip shrinks the window" 10 eval 'geometry && [ "$W" -eq $((w0 - 300)) ] && [ "$H" -eq $((h0 - 200)) ]'
sleep 0.5
click_speed_button
expect "in the smaller window the button switches to the picture skin again" 10 cut_shape
pass
