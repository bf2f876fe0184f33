#!/usr/bin/env bash
# After a fast drag of the grip (500 pointer moves in one go, no window manager) the window reaches
# the size the pointer gave it soon after the release, on each backend: the SDL backend takes no
# more than the native backend in the same run, and half a second (it stopped short of the end, the
# moves outside the window lost, and showed every one of the moves it had, seconds behind).
. "$(dirname "$0")/lib.sh"
e2e_start none
STEPS=500 DX=200 DY=150

# grip_drag_ms <backend>: sets MS to the milliseconds from the release until the X server has the
# window at its new size, with the demo on that backend.
grip_drag_ms() {
    local moves=() i px py x0 y0 w0 h0 t0
    KORVEL_BACKEND=$1 demo_start
    park
    x0=$X y0=$Y w0=$W h0=$H px=$((X + W - 5)) py=$((Y + H - 5))
    for ((i = 1; i <= STEPS; i++)); do
        moves+=(mousemove $((px + DX * i / STEPS)) $((py + DY * i / STEPS)))
    done
    xdotool mousemove "$px" "$py" mousedown 1
    sleep 0.1
    xdotool "${moves[@]}" mouseup 1
    t0=${EPOCHREALTIME/[.,]/}
    expect "$1: the window reaches the size of the drag" 120 at "$x0" "$y0" $((w0 - 5 + DX)) $((h0 - 5 + DY))
    MS=$(((${EPOCHREALTIME/[.,]/} - t0) / 1000))
    stop "$DEMO_PID"
    DEMO_PID=""
}

grip_drag_ms x11
native=$MS
grip_drag_ms sdl
sdl=$MS
log "from the release to the new size: native $native ms, SDL $sdl ms"
[ "$sdl" -le $((native + 500)) ] || fail "the SDL backend took $sdl ms, the native one $native ms"
pass
