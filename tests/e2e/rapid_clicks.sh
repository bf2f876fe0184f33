#!/usr/bin/env bash
# Two clicks on the speed button in quick succession, within the double-click time, switch the
# skin twice: the file skin is back as it was.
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
pass
