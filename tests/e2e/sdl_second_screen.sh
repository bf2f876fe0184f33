#!/usr/bin/env bash
# On an X server of two screens with DISPLAY naming the second (":N.1"), the demo's window opens
# on that screen, on either backend, and is painted there; the first screen has none of it.
. "$(dirname "$0")/lib.sh"
XVFB_SCREENS="-screen 1 1024x768x24" e2e_start none
BASE=$DISPLAY
export DISPLAY=$BASE.1
on_screen() { xdotool search --screen "$1" --pid "$DEMO_PID" --onlyvisible 2>/dev/null | grep -q .; }
for backend in x11 sdl; do
    KORVEL_BACKEND=$backend demo_start
    expect "$backend: the window is on the screen DISPLAY names" 5 on_screen 1
    expect "$backend: and not on the first one" 0 eval '! on_screen 0'
    stop "$DEMO_PID"
    DEMO_PID=""
done
pass
