#!/usr/bin/env bash
# A maximized window minimized with the skin's button comes back maximized: without a window
# manager (the window is unmapped, and mapped again by another program) and under openbox
# (activated with wmctrl). The first click on the maximize button then restores it.
. "$(dirname "$0")/lib.sh"
click_button() {
    local bx by
    read -r bx by < <(button_centre "$1")
    click_at "$bx" "$by"
}
for wm in none openbox; do
    e2e_start "$wm"
    demo_start
    park
    x0=$X y0=$Y
    if [ "$wm" = none ]; then read -r wx wy ww wh <<<"0 0 1280 1024"; else read -r wx wy ww wh < <(work_area); fi
    click_button maximize
    expect "$wm: the window fills the work area" 10 at "$wx" "$wy" "$ww" "$wh"
    click_button minimize
    park
    if [ "$wm" = none ]; then
        expect "$wm: the window is unmapped" 10 eval '! viewable'
        xdotool windowmap "$WIN"
    else
        expect "$wm: the window is iconic" 10 wm_state_is Iconic
        wmctrl -i -a "$WIN"
        expect "$wm: the window is back in its normal state" 10 wm_state_is Normal
    fi
    expect "$wm: the window is shown" 10 viewable
    expect "$wm: still filling the work area" 10 at "$wx" "$wy" "$ww" "$wh"
    expect "$wm: its state says maximized" 10 maximized
    park_in_body
    expect_screen "$wm: the maximize button in its maximized look" 10 button_look maximize 1
    click_button maximize
    expect "$wm: the first click restores the window" 10 at "$x0" "$y0" 800 600
    expect "$wm: its state no longer says maximized" 10 not_maximized
    click_button maximize
    expect "$wm: the next maximizes it again" 10 at "$wx" "$wy" "$ww" "$wh"
    cleanup
    DEMO_PID="" XVFB_PID="" WM_PID=""
done
pass
