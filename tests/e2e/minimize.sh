#!/usr/bin/env bash
# The minimize button makes the window iconic; activated again, it comes back as it was.
. "$(dirname "$0")/lib.sh"
e2e_start openbox
demo_start
x0=$X y0=$Y
read -r bx by < <(button_centre minimize)
click_at "$bx" "$by"
expect "the window is iconic" 10 wm_state_is Iconic
park
wmctrl -i -a "$WIN"
expect "the window is back in its normal state" 10 wm_state_is Normal
expect "and shown" 10 viewable
expect "at its place and size" 10 at "$x0" "$y0" 800 600
expect_screen "the frame is drawn" 10 shows_file_frame
pass
