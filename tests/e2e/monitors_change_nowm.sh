#!/usr/bin/env bash
# Monitors added and removed while the demo runs (xrandr --setmonitor, --delmonitor): without a
# window manager the maximize button fills the monitor that holds most of the window, as the
# monitors are at the time of the click.
. "$(dirname "$0")/lib.sh"
e2e_start none
demo_start
park
x0=$X y0=$Y
maximize() {
    local bx by
    read -r bx by < <(button_centre maximize)
    click_at "$bx" "$by"
    park
}
# Two monitors side by side, the first in place of the screen's own; the window, 800 wide at
# x0, lies mostly on the second.
xrandr --setmonitor left 400/100x1024/256+0+0 screen
xrandr --setmonitor right 880/220x1024/256+400+0 none
expect "the server lists the two monitors" 10 eval '[ "$(xrandr --listmonitors | head -n1)" = "Monitors: 2" ]'
maximize
expect "the window fills the monitor that holds most of it" 10 at 400 0 880 1024
maximize
expect "the window is back where it was" 10 at "$x0" "$y0" 800 600
# The second monitor goes: the first is the one left that holds the window.
xrandr --delmonitor right
expect "the server lists one monitor" 10 eval '[ "$(xrandr --listmonitors | head -n1)" = "Monitors: 1" ]'
maximize
expect "the window fills the monitor left" 10 at 0 0 400 1024
maximize
expect "and is back where it was" 10 at "$x0" "$y0" 800 600
pass
