#!/usr/bin/env bash
# A demo whose skin folder is missing, or a symbolic link that loops, still opens its window
# (without frame or caption buttons) and says on stderr which folder it could not read; with its
# folder in place it says nothing of the kind.
. "$(dirname "$0")/lib.sh"
e2e_start none
HOME_DIR=$SHOTS/demo-home
# start_copy <how pak2 is>: a copy of the demo in a folder of its own, its pak2 missing, looping
# or copied, started there; waits for its window.
start_copy() {
    rm -rf "$HOME_DIR"
    mkdir -p "$HOME_DIR"
    cp "$DEMO" "$HOME_DIR/"
    case $1 in
    loop) ln -s pak2 "$HOME_DIR/pak2" ;;
    present) cp -r "$PAK2" "$HOME_DIR/pak2" ;;
    esac
    (cd "$HOME_DIR" && exec "$HOME_DIR/$(basename "$DEMO")") >"$SHOTS/demo.log" 2>"$SHOTS/demo.err" &
    DEMO_PID=$!
    expect "the demo shows a window ($1 skin folder)" 20 demo_window
}
said() { grep -qF "$1" "$SHOTS/demo.err" && SEEN="" || { SEEN=$(cat "$SHOTS/demo.err"); false; }; }

start_copy missing
expect "it names the missing folder" 5 said \
    "korvel_demo: cannot read the skin folder \"$HOME_DIR/pak2\": No such file or directory"
stop "$DEMO_PID"
DEMO_PID=""

start_copy loop
expect "it names the looping folder" 5 said \
    "cannot read the skin folder \"$HOME_DIR/pak2\": Too many levels of symbolic links"
stop "$DEMO_PID"
DEMO_PID=""

start_copy present
geometry
expect_screen "with its folder the file skin is painted" 10 shows_piece "$X" "$((Y + H - 16))" \
    "$PAK2/LeftDown.bmp"
grep -q "skin folder" "$SHOTS/demo.err" && fail "a readable folder was reported: $(cat "$SHOTS/demo.err")"
stop "$DEMO_PID"
DEMO_PID=""
pass
