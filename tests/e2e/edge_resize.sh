#!/usr/bin/env bash
# The example program in examples/desktop resizes from its sides and corners: a drag from each side
# and from the top-left corner moves that side or corner with the pointer while the opposite sides
# stay where they are, as the X server's geometry shows. Without a window manager the program
# follows the pointer itself; openbox lists _NET_WM_MOVERESIZE among what it supports, and there
# the program hands each resize to it with a client message to the root window, which a watcher
# on the root window sees.
. "$(dirname "$0")/lib.sh"
WORK=$(mktemp -d)
trap 'cleanup; rm -rf "$WORK"' EXIT

# resize_from <what> <press x> <press y> <dx> <dy> <expected x y w h, relative to before>
resize_from() {
    local what=$1 px=$2 py=$3 dx=$4 dy=$5 x0=$X y0=$Y w0=$W h0=$H
    drag "$px" "$py" $((px + dx)) $((py + dy))
    expect "$WM: a drag from the $what" 10 at $((x0 + $6)) $((y0 + $7)) $((w0 + $8)) $((h0 + $9))
    park
}
# The client messages asking the window manager to move or resize a window, seen so far.
move_resize_messages() { grep -c '_NET_WM_MOVERESIZE' "$SHOTS/root-events.log"; }

for WM in none openbox; do
    e2e_start "$WM"
    [ -x "$WORK/desktop/desktop" ] || build_example desktop "$WORK"
    xev -root -event substructure >"$SHOTS/root-events.log" 2>&1 &
    XEV_PID=$!
    DEMO=$WORK/desktop/desktop
    demo_start "$WORK"
    park
    # The border is 6 pixels; presses 2 pixels inside an edge, halfway along it.
    resize_from "right side" $((X + W - 2)) $((Y + H / 2)) 60 7 0 0 60 0
    resize_from "bottom side" $((X + W / 2)) $((Y + H - 2)) 9 50 0 0 0 50
    resize_from "left side" $((X + 1)) $((Y + H / 2)) -40 -7 -40 0 40 0
    resize_from "top side" $((X + W / 2)) $((Y + 1)) 9 -30 0 -30 0 30
    resize_from "top-left corner" $((X + 1)) $((Y + 1)) 30 20 30 20 -30 -20
    sleep 0.2
    if [ "$WM" = openbox ]; then
        expect "openbox: each resize went to the window manager" 5 \
            eval '[ "$(move_resize_messages)" -ge 5 ]'
    else
        expect "no window manager: the program resized the window itself" 1 \
            eval '[ "$(move_resize_messages)" -eq 0 ]'
    fi
    stop "$XEV_PID"
    stop "$DEMO_PID"
    DEMO_PID=""
    cleanup
    XVFB_PID="" WM_PID=""
done
pass
