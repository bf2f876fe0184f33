#!/usr/bin/env bash
# A click in the title bar starts no move: the press hands the move to the window system, the
# release ends it before the pointer went anywhere, and the window stays where it is while the
# pointer moves on with no button held. Under openbox; caption_click_nowm runs the same case
# with no window manager.
. "$(dirname "$0")/lib.sh"
e2e_start "${E2E_WM:-openbox}"
demo_start
x0=$X y0=$Y
click_at $((X + 400)) $((Y + 15))
sleep 0.3
for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((x0 + 400 + 16 * i)) $((y0 + 15 + 9 * i))
    sleep 0.05
done
sleep 0.5
expect "the window stayed where it was" 2 at "$x0" "$y0" 800 600
# And a drag still moves it: the click left nothing behind.
geometry
drag $((X + 400)) $((Y + 15)) $((X + 400 + 60)) $((Y + 15 + 40))
expect "a drag after the click moves the window" 10 at $((x0 + 60)) $((y0 + 40)) 800 600
pass
