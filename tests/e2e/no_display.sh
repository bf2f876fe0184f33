#!/usr/bin/env bash
# Without a display it can use, the demo says why on stderr and ends with a non-zero exit code,
# promptly: DISPLAY unset, DISPLAY naming no X server, and an X server whose only output is
# switched off. It never runs on unseen.
. "$(dirname "$0")/lib.sh"
e2e_start none

# run_without_display <what> <message> <env assignments...>: the demo, started with that
# environment (and no backend or SDL driver chosen), ends within 10 s with a non-zero exit code
# and the message on stderr.
run_without_display() {
    local what=$1 message=$2
    shift 2
    env -u KORVEL_BACKEND -u SDL_VIDEODRIVER "$@" "$DEMO" >"$SHOTS/out.txt" 2>"$SHOTS/err.txt" &
    DEMO_PID=$!
    expect "$what: the demo ends" 10 demo_ended
    SEEN="exit code $DEMO_CODE, stderr: $(head -c 300 "$SHOTS/err.txt")"
    expect "$what: with a non-zero exit code" 0 test "$DEMO_CODE" -ne 0
    expect "$what: saying why" 0 grep -qF "korvel_demo: $message" "$SHOTS/err.txt"
}

run_without_display "DISPLAY unset" "cannot open display: DISPLAY is not set" -u DISPLAY

# A display number no X server has.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
run_without_display "no server at :$n" "cannot open display \":$n\"" DISPLAY=":$n"

# The X server's only output switched off. RandR refuses to shrink the screen to nothing, but the
# output is off all the same.
output=$(xrandr | awk '$2 == "connected" { print $1; exit }')
xrandr --output "$output" --off 2>/dev/null
output_off() { ! xrandr | grep -q '\*'; }
expect "the output $output is off" 5 output_off
run_without_display "output off" "cannot use display \"$DISPLAY\":"
pass
