#!/usr/bin/env bash
# On an 8-bit X server whose default visual is pseudo-colour, the SDL backend, which draws on the
# default visual only, refuses the display with the reason and exit code 1 instead of showing one
# colour; the native backend shows the demo there (on the true-colour visual beside it).
. "$(dirname "$0")/lib.sh"
e2e_start none 800x600 8
KORVEL_BACKEND=sdl "$DEMO" >"$SHOTS/out.txt" 2>"$SHOTS/err.txt" &
DEMO_PID=$!
expect "SDL: the demo ends" 10 demo_ended
SEEN="exit code $DEMO_CODE, stderr: $(head -c 400 "$SHOTS/err.txt")"
expect "SDL: with exit code 1" 0 test "$DEMO_CODE" -eq 1
expect "SDL: saying why" 0 grep -qF \
    "korvel_demo: cannot use display \"$DISPLAY\": its default visual is not true colour" \
    "$SHOTS/err.txt"
expect "SDL: and what to do" 0 grep -qF "start its X server with one" "$SHOTS/err.txt"
KORVEL_BACKEND=x11 demo_launch
pass
