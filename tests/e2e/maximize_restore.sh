#!/usr/bin/env bash
# The maximize button fills the work area and shows the maximized look; the same button restores
# the window's size and place, and the window looks as it did before.
. "$(dirname "$0")/lib.sh"
e2e_start openbox
demo_start
park
expect_screen "the demo at its first size" 10 shows_file_frame
keep first
x0=$X y0=$Y
read -r wx wy ww wh < <(work_area)

read -r bx by < <(button_centre maximize)
click_at "$bx" "$by"
expect "the window fills the work area" 10 at "$wx" "$wy" "$ww" "$wh"
expect "the window manager has it maximized" 10 maximized
park_in_body
expect_screen "the frame at full size, the maximize button in its maximized look" 10 \
    eval 'shows_file_frame && button_look maximize 1'
read -r bx by < <(button_centre maximize)
xdotool mousemove "$bx" "$by"
expect_screen "the hot maximized look" 10 button_look maximize 3

xdotool click 1
expect "the same button restores size and place" 10 at "$x0" "$y0" 800 600
expect "the window manager has it restored" 10 not_maximized
park_in_body
park
expect_screen "the window looks as before" 10 same_screen first
pass
