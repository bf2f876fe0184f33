#!/usr/bin/env bash
# A backend asked for whose module cannot be loaded (a folder without it, a file that is no
# module): the demo says which backend and why on stderr and ends with exit code 1, promptly,
# showing no window. The native backend, built in, runs all the same from such a folder.
. "$(dirname "$0")/lib.sh"
e2e_start none
MODULES=$SHOTS/modules
mkdir -p "$MODULES/empty" "$MODULES/broken"
head -c 4096 /dev/urandom >"$MODULES/broken/korvel-backend-sdl.so"

no_window() {
    SEEN=$(xwininfo -root -children | sed -n 's/^ *\([0-9]*\) child.*/\1 top-level windows/p')
    [ "$SEEN" = "0 top-level windows" ]
}

# run_unloadable <what> <folder> <message>: the demo on SDL's backend with its modules looked for
# in that folder.
run_unloadable() {
    local what=$1 folder=$2 message=$3
    env -u SDL_VIDEODRIVER KORVEL_BACKEND=sdl KORVEL_BACKEND_PATH="$folder" "$DEMO" \
        >"$SHOTS/out.txt" 2>"$SHOTS/err.txt" &
    DEMO_PID=$!
    expect "$what: the demo ends" 10 demo_ended
    SEEN="exit code $DEMO_CODE, stderr: $(head -c 300 "$SHOTS/err.txt")"
    expect "$what: with exit code 1" 0 test "$DEMO_CODE" = 1
    expect "$what: saying which backend and why" 0 \
        grep -qF "korvel_demo: cannot load the sdl backend: $folder/korvel-backend-sdl.so: $message" \
        "$SHOTS/err.txt"
    expect "$what: having shown no window" 0 no_window
}

run_unloadable "no module" "$MODULES/empty" "cannot open shared object file: No such file or directory"
run_unloadable "a broken module" "$MODULES/broken" "invalid ELF header"

# The native backend needs no module.
export KORVEL_BACKEND=x11 KORVEL_BACKEND_PATH=$MODULES/empty
demo_start
pass
