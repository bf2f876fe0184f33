#!/usr/bin/env bash
# The window manager ends while the demo is maximized. Ended with SIGTERM, openbox puts the window
# back at its size from before; killed, it leaves the window filling the work area. Either way the
# window's state follows what the window really is: its _NET_WM_STATE, the maximize button's look,
# and what the button then does, now that the program manages the window itself.
. "$(dirname "$0")/lib.sh"
# The pointer moves over the window's body, as a hand would after the change.
touch_body() {
    park
    park_in_body
}
for signal in TERM KILL; do
    e2e_start openbox
    demo_start
    park
    x0=$X y0=$Y
    read -r wx wy ww wh < <(work_area)
    read -r bx by < <(button_centre maximize)
    click_at "$bx" "$by"
    expect "$signal: the window fills the work area" 10 at "$wx" "$wy" "$ww" "$wh"
    expect "$signal: the window manager has it maximized" 10 maximized
    touch_body
    expect_screen "$signal: the maximize button in its maximized look" 10 button_look maximize 1

    kill "-$signal" "$WM_PID"
    wait "$WM_PID" 2>/dev/null
    WM_PID=""
    if [ "$signal" = TERM ]; then
        expect "TERM: the window is back at its former size and place" 10 at "$x0" "$y0" 800 600
        expect "TERM: its state no longer says maximized" 10 not_maximized
        touch_body
        expect_screen "TERM: the maximize button in its normal look" 10 button_look maximize 0
        read -r bx by < <(button_centre maximize)
        click_at "$bx" "$by"
        expect "TERM: without a window manager the button maximizes" 10 \
            at "$wx" "$wy" "$ww" "$wh"
        expect "TERM: the state says maximized" 10 maximized
        touch_body
        expect_screen "TERM: the button in its maximized look" 10 button_look maximize 1
    else
        expect "KILL: the window still fills the work area" 10 at "$wx" "$wy" "$ww" "$wh"
        expect "KILL: its state still says maximized" 10 maximized
        touch_body
        expect_screen "KILL: the button keeps its maximized look" 10 button_look maximize 1
        read -r bx by < <(button_centre maximize)
        click_at "$bx" "$by"
        expect "KILL: without a window manager the button restores" 10 at "$x0" "$y0" 800 600
        expect "KILL: the state no longer says maximized" 10 not_maximized
        touch_body
        expect_screen "KILL: the button in its normal look" 10 button_look maximize 0
        read -r bx by < <(button_centre maximize)
        click_at "$bx" "$by"
        expect "KILL: and maximizes again" 10 at "$wx" "$wy" "$ww" "$wh"
    fi
    cleanup
    DEMO_PID="" XVFB_PID=""
done
pass
