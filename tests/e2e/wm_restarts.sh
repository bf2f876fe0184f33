#!/usr/bin/env bash
# openbox restarted while the demo runs: the program follows the new window manager as it did the
# first. Killed while the window is maximized and started again, it leaves the window maximized
# and the new one keeps it so: the maximize button restores the window to where it was before it
# was maximized. Replaced (openbox --replace), the old one puts the window back at its size from
# before and the new one keeps it normal. A maximize the new manager makes on its own shows in
# the button's look, and the button undoes it.
. "$(dirname "$0")/lib.sh"
# The window manager's own window, as the root names it.
wm_check() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p'; }
# A window manager runs: the window the root names is there (a new one may get the number of the
# window of one killed before).
wm_lives() {
    local c
    c=$(wm_check)
    [ -n "$c" ] && xwininfo -id "$c" >/dev/null 2>&1
}
# restart_wm kill|replace: openbox killed and started again, or replaced by a new one.
restart_wm() {
    if [ "$1" = kill ]; then
        kill -KILL "$WM_PID"
        wait "$WM_PID" 2>/dev/null
        expect "kill: no window manager runs" 10 eval '! wm_lives'
        openbox --sm-disable >>"$SHOTS/openbox.log" 2>&1 &
    else
        openbox --replace --sm-disable >>"$SHOTS/openbox.log" 2>&1 &
    fi
    local old=$WM_PID
    WM_PID=$!
    expect "$1: the old one has ended" 10 eval "! kill -0 $old 2>/dev/null"
    expect "$1: a new window manager runs" 10 wm_lives
}
touch_body() {
    park
    park_in_body
}
click_maximize() {
    local bx by
    read -r bx by < <(button_centre maximize)
    click_at "$bx" "$by"
}
e2e_start openbox
demo_start
park
x0=$X y0=$Y
read -r wx wy ww wh < <(work_area)

click_maximize
expect "the window fills the work area" 10 at "$wx" "$wy" "$ww" "$wh"
expect "the window manager has it maximized" 10 maximized
restart_wm kill
expect "kill: the new window manager keeps the window maximized" 10 maximized
expect "kill: filling the work area" 10 at "$wx" "$wy" "$ww" "$wh"
touch_body
expect_screen "kill: the maximize button in its maximized look" 10 button_look maximize 1
click_maximize
expect "kill: the button restores the window to where it was" 10 at "$x0" "$y0" 800 600
expect "kill: the state no longer says maximized" 10 not_maximized
touch_body
expect_screen "kill: the maximize button in its normal look" 10 button_look maximize 0
click_maximize
expect "kill: the button maximizes it again" 10 at "$wx" "$wy" "$ww" "$wh"
expect "kill: and the state says so" 10 maximized

restart_wm replace
expect "replace: the window is back where it was" 10 at "$x0" "$y0" 800 600
expect "replace: its state says so" 10 not_maximized
touch_body
expect_screen "replace: the maximize button in its normal look" 10 button_look maximize 0
# The new manager's own maximize is followed.
wmctrl -i -r "$WIN" -b add,maximized_vert,maximized_horz
expect "replace: the new window manager maximizes the window" 10 at "$wx" "$wy" "$ww" "$wh"
touch_body
expect_screen "replace: the maximize button follows, in its maximized look" 10 button_look maximize 1
click_maximize
expect "replace: the button restores the window" 10 at "$x0" "$y0" 800 600
expect "replace: the state no longer says maximized" 10 not_maximized
click_maximize
expect "replace: the button maximizes it" 10 at "$wx" "$wy" "$ww" "$wh"
expect "replace: and the state says so" 10 maximized
pass
