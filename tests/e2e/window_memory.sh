#!/usr/bin/env bash
# A window's pixel memory is bounded by what the screen can show, and goes back when the window
# shrinks far below it, as /proc has the demo's resident memory: on a 1280x1024 screen the largest
# size X allows, set from outside, costs at most 100 MB more than the window at 800x600, and back
# at 800x600 the demo is within 20 MB of where it was; on a 3072x3072 screen, after a maximize and
# a restore, too.
. "$(dirname "$0")/lib.sh"

# The resident memory once the window has settled at the size it was given.
settled_rss() {
    sleep 1
    rss_kb "$DEMO_PID"
}
# rss_within <kB> <most above> <least below>: the demo's resident memory lies within.
rss_within() {
    local now
    now=$(rss_kb "$DEMO_PID")
    SEEN="RSS $((now / 1024)) MB against $(($1 / 1024)) MB"
    [ "$now" -le $(($1 + $2 * 1024)) ] && [ "$now" -ge $(($1 - $3 * 1024)) ]
}

e2e_start none
demo_start
park
base=$(settled_rss)
log "800x600: RSS $((base / 1024)) MB"

xdotool windowsize "$WIN" 32767 32767
# The form's constraints (the demo's most height is 930) may take the window's height back.
grown() { geometry && [ "$W" = 32767 ]; }
expect "the window takes the width set from outside" 10 grown
expect_screen "the window is painted where the screen shows it" 10 shows_piece "$X" "$Y" \
    "$PAK2/LeftTop.bmp" 0 0 24 9
sleep 1
geometry
log "the window at ${W}x$H a second after 32767x32767 was set from outside"
expect "at ${W}x$H: at most 100 MB more than at 800x600" 5 rss_within "$base" 100 1000
log "$SEEN"

xdotool windowsize "$WIN" 800 600
expect "back at 800x600" 10 at "$X" "$Y" 800 600
expect_screen "painted at 800x600" 10 shows_file_frame
sleep 1
expect "back at 800x600: within 20 MB of before" 5 rss_within "$base" 20 20
log "$SEEN"
e2e_stop

e2e_start none 3072x3072
demo_start
park
base=$(settled_rss)
x0=$X y0=$Y
read -r mx my < <(button_centre maximize)
click_at "$mx" "$my"
expect "maximized: the window fills the screen" 10 at 0 0 3072 3072
park
expect_screen "maximized: painted" 10 shows_file_frame
log "maximized: RSS $(($(rss_kb "$DEMO_PID") / 1024)) MB"
read -r mx my < <(button_centre maximize)
click_at "$mx" "$my"
expect "restored" 10 at "$x0" "$y0" 800 600
park
expect_screen "restored: painted" 10 shows_file_frame
sleep 1
expect "restored: within 20 MB of before the maximize" 5 rss_within "$base" 20 20
log "$SEEN"
pass
