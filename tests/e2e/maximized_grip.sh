#!/usr/bin/env bash
# Dragging the grip of a maximized window: the window leaves the maximized state and its
# bottom-right corner follows the pointer.
. "$(dirname "$0")/lib.sh"
e2e_start openbox
demo_start
read -r wx wy ww wh < <(work_area)
read -r bx by < <(button_centre maximize)
click_at "$bx" "$by"
expect "the window fills the work area" 10 at "$wx" "$wy" "$ww" "$wh"
expect "the window manager has it maximized" 10 maximized
# A person reaches for the grip once the window looks maximized.
park_in_body
expect_screen "the maximize button in its maximized look" 10 button_look maximize 1
px=$((X + W - 5 - 200)) py=$((Y + H - 5 - 150))
drag $((X + W - 5)) $((Y + H - 5)) "$px" "$py"
corner_near_pointer() {
    geometry && [ "$X $Y" = "$wx $wy" ] &&
        [ $((X + W - px)) -le 10 ] && [ $((px - X - W)) -le 10 ] &&
        [ $((Y + H - py)) -le 10 ] && [ $((py - Y - H)) -le 10 ]
}
expect "the window left the maximized state" 10 not_maximized
expect "its bottom-right corner followed the pointer to $px,$py" 10 corner_near_pointer
pass
