#!/usr/bin/env bash
# Each caption button shows its hot look under the pointer and its pressed look while pressed,
# frame for frame from its strip in the skin. A press that leaves the button before the release
# does nothing: the button goes back to its normal look, and the window is neither minimized nor
# maximized nor closed.
. "$(dirname "$0")/lib.sh"
e2e_start openbox
demo_start
x0=$X y0=$Y
# button, hot frame, pressed frame
for b in "minimize 1 2" "maximize 2 4" "close 1 2"; do
    read -r button hot pressed <<<"$b"
    park_in_body
    expect_screen "$button: normal look" 10 button_look "$button" 0
    read -r bx by < <(button_centre "$button")
    xdotool mousemove "$bx" "$by"
    expect_screen "$button: hot look under the pointer" 10 button_look "$button" "$hot"
    xdotool mousedown 1
    expect_screen "$button: pressed look" 10 button_look "$button" "$pressed"
    park_in_body
    expect_screen "$button: normal look once the pointer left, still pressed" 10 \
        button_look "$button" 0
    xdotool mouseup 1
    # Once the pointer over the button shows the hot look again, the release has been handled;
    # a window that went away shows no look at all.
    xdotool mousemove "$bx" "$by"
    expect_screen "$button: the release elsewhere left the window as it was, the button hot" 10 \
        button_look "$button" "$hot"
    sleep 0.3
    expect "$button: the release elsewhere did nothing" 1 at "$x0" "$y0" 800 600
    expect "$button: the window is in its normal state" 1 wm_state_is Normal
    expect "$button: the window is not maximized" 1 not_maximized
    expect "$button: the demo still runs" 1 kill -0 "$DEMO_PID"
done
pass
