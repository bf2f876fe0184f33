#!/usr/bin/env bash
# Clicks on the speed button in quick succession, within the double-click time, each switch the
# skin: after two, and after 202 1 ms apart, the file skin is back as it was.
. "$(dirname "$0")/lib.sh"
e2e_start openbox
demo_start
park
expect_screen "the file skin" 10 shows_file_frame
keep first
read -r sx sy < <(speed_centre)
xdotool mousemove "$sx" "$sy" click --repeat 2 --delay 120 1
park
picture_skin_shows() {
    shows_desktop "$X" "$Y" && SEEN="the picture skin (cut-out corner)"
}
expect_screen "two rapid clicks switched twice: the file skin is back" 10 \
    eval 'same_screen first || { picture_skin_shows; false; }'
expect "no cut-out is left" 5 shape_is "${W}x$H+0+0"

# 202 clicks 1 ms apart, with no window manager: the X server delivers them all, and every one
# switches the skin (SDL counts them as one long series of double clicks): the file skin is back.
# (Under openbox some never reach the program: a release and the next press that come while
# openbox's click-to-focus grab holds the pointer are lost in the X server.)
cleanup
XVFB_PID="" WM_PID="" DEMO_PID=""
e2e_start none
demo_start
park
expect_screen "no window manager: the file skin" 10 shows_file_frame
keep first-nowm
read -r sx sy < <(speed_centre)
xdotool mousemove "$sx" "$sy" click --repeat 202 --delay 1 1
park
expect_screen "202 rapid clicks switched 202 times: the file skin is back" 20 \
    eval 'same_screen first-nowm || { picture_skin_shows; false; }'
pass
