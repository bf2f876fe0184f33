#!/usr/bin/env bash
# The display scale sizes the window. On a 3840x2160 screen the demo's 800x600 form comes up at
# 1600x1200, centred, with Xft.dpi 192 merged into the X server's resources, and again with
# KORVEL_SCALE=2 and no resource; KORVEL_SCALE=1 wins over the resource; with neither the window
# stays 800x600. Under openbox; scale_window_nowm runs the same case with no window manager.
. "$(dirname "$0")/lib.sh"
e2e_start "${E2E_WM:-openbox}" 3840x2160

# resources_are <text>: the X server's resource database, as xrdb shows it.
resources_are() {
    SEEN="resources \"$(xrdb -query)\""
    [ "$(xrdb -query)" = "$1" ]
}
# run <what> <w> <h> [NAME=value]: the demo, started with the variable given, shows a window of
# w x h in the middle of the screen; then it is ended.
run() {
    local what=$1 w=$2 h=$3
    [ -z "${4:-}" ] || export "${4?}"
    demo_launch
    expect "$what: the window is ${w}x$h in the middle of the screen" 10 \
        at $(((3840 - w) / 2)) $(((2160 - h) / 2)) "$w" "$h"
    stop "$DEMO_PID"
    DEMO_PID=""
    unset KORVEL_SCALE
}

xrdb -nocpp -merge <<<"Xft.dpi: 192"
expect "the X server holds Xft.dpi 192" 5 resources_are $'Xft.dpi:\t192'
run "Xft.dpi 192" 1600 1200
run "Xft.dpi 192 and KORVEL_SCALE=1" 800 600 KORVEL_SCALE=1
xrdb -remove
expect "the X server holds no resources" 5 resources_are ""
run "KORVEL_SCALE=2" 1600 1200 KORVEL_SCALE=2
run "no resource and no variable" 800 600
pass
