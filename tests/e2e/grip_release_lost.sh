#!/usr/bin/env bash
# The release of a grip press that never reaches the program: the window is unmapped and mapped
# again during the press (without a window manager), or minimized and brought back during it
# (openbox), and the button is released outside the window. The pointer hovering over the window
# afterwards resizes nothing.
. "$(dirname "$0")/lib.sh"
for wm in none openbox; do
    e2e_start "$wm"
    demo_start
    park
    x0=$X y0=$Y
    gx=$((X + W - 5)) gy=$((Y + H - 5))
    xdotool mousemove "$gx" "$gy" mousedown 1
    sleep 0.2
    xdotool mousemove $((gx + 10)) $((gy + 10))
    expect "$wm: the grip resizes while the button is held" 10 at "$x0" "$y0" 805 605
    if [ "$wm" = none ]; then
        xdotool windowunmap "$WIN"
        expect "$wm: the window is unmapped" 10 eval '! viewable'
        xdotool windowmap "$WIN"
    else
        xdotool windowminimize "$WIN"
        expect "$wm: the window is iconic" 10 wm_state_is Iconic
        wmctrl -i -a "$WIN"
        expect "$wm: the window is back" 10 wm_state_is Normal
    fi
    expect "$wm: and shown" 10 viewable
    # Moves with the button still held, then its release, both outside the window.
    xdotool mousemove $((gx + 30)) $((gy + 30))
    sleep 0.2
    xdotool mousemove $((gx + 40)) $((gy + 40)) mouseup 1
    sleep 0.2
    for p in "$((x0 + 400)) $((y0 + 300))" "$((x0 + 200)) $((y0 + 100))" "$((x0 + 300)) $((y0 + 200))"; do
        xdotool mousemove $p
        sleep 0.2
    done
    expect "$wm: the pointer hovering over the window resizes nothing" 2 at "$x0" "$y0" 805 605
    # The grip works as before.
    drag $((x0 + 805 - 5)) $((y0 + 605 - 5)) $((x0 + 700 - 5)) $((y0 + 500 - 5))
    expect "$wm: and a grip drag resizes again" 10 at "$x0" "$y0" 695 495
    cleanup
    DEMO_PID="" XVFB_PID="" WM_PID=""
done
pass
