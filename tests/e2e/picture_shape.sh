#!/usr/bin/env bash
# The shaped picture skin follows the window's size: maximized by the window manager, restored,
# and resized, the outline is cut from what the window shows at that size. The picture stays at
# the top-left corner, the close button keeps its distance to the right edge, and everything
# the picture does not cover is cut out.
. "$(dirname "$0")/lib.sh"
e2e_start openbox
demo_start
x0=$X y0=$Y
read -r sx sy < <(speed_centre)
click_at "$sx" "$sy"
park
expect_screen "the picture skin" 10 shows_picture_skin
keep picture

# Beyond the picture (800 x 600) only the close button is left of the window.
beyond_picture_cut() {
    shows_picture_skin && shows_desktop $((X + 810)) $((Y + 300)) &&
        shows_desktop $((X + 400)) $((Y + 610)) && shows_desktop $((X + W - 1)) $((Y + H - 1))
}
read -r wx wy ww wh < <(work_area)
wmctrl -i -r "$WIN" -b add,maximized_vert,maximized_horz
expect "maximized: the window fills the work area" 10 at "$wx" "$wy" "$ww" "$wh"
park_in_body
expect_screen "maximized: the outline is the picture and the close button at the right edge" 10 \
    beyond_picture_cut

wmctrl -i -r "$WIN" -b remove,maximized_vert,maximized_horz
expect "restored: size and place as before" 10 at "$x0" "$y0" 800 600
park
expect_screen "restored: the outline as before" 10 same_screen picture

xdotool windowsize "$WIN" 1000 700
expect "resized to 1000 x 700" 10 at "$x0" "$y0" 1000 700
expect_screen "resized: the outline follows the size" 10 beyond_picture_cut
xdotool windowsize "$WIN" 700 500
expect "resized to 700 x 500" 10 at "$x0" "$y0" 700 500
expect_screen "resized smaller: the picture is cut at the window's edge" 10 \
    eval 'shows_picture_skin && shows_piece $((X + 600)) $((Y + 400)) "$PICTURE/LeftTop.bmp" 600 400 100 100'
pass
