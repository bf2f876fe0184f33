#!/usr/bin/env bash
# A maximize and a restore the window manager makes on its own (asked by wmctrl, the pointer held
# still in the window's body, far from the buttons) show on the maximize button at once: the
# maximized look, then the normal one.
. "$(dirname "$0")/lib.sh"
e2e_start openbox
demo_start
park_in_body
expect_screen "the maximize button in its normal look" 10 button_look maximize 0
read -r wx wy ww wh < <(work_area)

wmctrl -i -r "$WIN" -b add,maximized_vert,maximized_horz
expect "the window manager maximizes the window" 10 eval 'maximized && at $wx $wy $ww $wh'
expect_screen "the maximize button shows the maximized look" 10 \
    eval 'geometry && button_look maximize 1'
wmctrl -i -r "$WIN" -b remove,maximized_vert,maximized_horz
expect "the window manager restores the window" 10 \
    eval 'not_maximized && geometry && [ "$W $H" = "800 600" ]'
expect_screen "the maximize button shows the normal look again" 10 \
    eval 'geometry && button_look maximize 0'
pass
