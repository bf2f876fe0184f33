#!/usr/bin/env bash
# With no window manager, a title-bar drag in many steps ends exactly under the pointer, and a grip
# drag afterwards resizes the window where it now is.
. "$(dirname "$0")/lib.sh"
e2e_start none
demo_start
x0=$X y0=$Y
drag $((X + 400)) $((Y + 15)) $((X + 400 + 130)) $((Y + 15 + 70)) 6 0.15
expect "the window ends exactly under the pointer" 10 at $((x0 + 130)) $((y0 + 70)) 800 600
drag $((X + W - 5)) $((Y + H - 5)) $((X + W - 5 + 60)) $((Y + H - 5 + 40))
expect "a grip drag afterwards keeps the window's place" 10 \
    at $((x0 + 130)) $((y0 + 70)) $((W - 5 + 60)) $((H - 5 + 40))
pass
