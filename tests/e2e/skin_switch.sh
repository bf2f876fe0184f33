#!/usr/bin/env bash
# The speed button switches to the picture skin, whose cut-out margin shows the desktop, and back:
# the file skin returns pixel for pixel as it was, with no cut-out left in the window's shape.
. "$(dirname "$0")/lib.sh"
e2e_start openbox
demo_start
park
expect_screen "the file skin" 10 shows_file_frame
keep first
expect "the file skin's window is not shaped" 5 shape_is "${W}x$H+0+0"
read -r sx sy < <(speed_centre)

click_at "$sx" "$sy"
park
expect_screen "the picture skin, its margin cut out" 10 \
    eval 'shows_picture_skin && shows_desktop $((X + W - 1)) $((Y + H - 1))'
expect "the window's shape is cut" 5 eval '! shape_is "${W}x$H+0+0"'

click_at "$sx" "$sy"
park
expect_screen "the file skin is back, pixel for pixel" 10 same_screen first
expect "no cut-out is left" 5 shape_is "${W}x$H+0+0"
pass
