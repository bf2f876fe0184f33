#!/usr/bin/env bash
# Dragging the grip resizes the window, larger and then smaller: its bottom-right corner follows
# the pointer, the frame is painted anew at each size with nothing left of the old one, and the
# speed button keeps its distances to the right and bottom edges.
. "$(dirname "$0")/lib.sh"
e2e_start openbox
demo_start
park
expect_screen "the demo at its first size" 10 shows_file_frame
keep first
x0=$X y0=$Y w0=$W h0=$H
read -r bx0 by0 < <(speed_corner)
# The speed button at its place for the window's current size looks as it did at first.
speed_button_kept() {
    local bx by
    read -r bx by < <(speed_corner)
    same_region "$SHOTS/first.ppm" "$bx0" "$by0" "$SHOT" "$bx" "$by" "$SPEED_W" "$SPEED_H"
}

# Larger. The grip's press point is 5 pixels inside the corner; the window ends where the pointer
# ends, in component coordinates.
drag $((X + W - 5)) $((Y + H - 5)) $((X + W - 5 + 97)) $((Y + H - 5 + 71))
expect "the window grew with the grip" 10 at "$x0" "$y0" $((w0 - 5 + 97)) $((h0 - 5 + 71))
park
# Where the old corner, edges, buttons and their title bar were, the background and the title
# bar show now.
grown() {
    shows_file_frame "$(tile $((x0 + w0 - 16)) $((y0 + h0 - 16)) 16 16)" \
        "$(tile $((x0 + w0 - 6)) $((y0 + TITLE_H)) 6 400)" \
        "$(tile $((x0 + 16)) $((y0 + h0 - 6)) $((w0 - 32)) 6)" \
        "$(edge $((x0 + w0 - 100)) "$y0" 100 "$TITLE_H" "$PAK2/CenterTop.bmp")"
}
expect_screen "the frame is painted at the new size, nothing left of the old one" 10 grown
expect_screen "the speed button keeps its distances to the right and bottom edges" 10 speed_button_kept

# Smaller than at first: the new edges are painted over what was the inside of the window.
drag $((X + W - 5)) $((Y + H - 5)) $((X + W - 5 - 250)) $((Y + H - 5 - 180))
expect "the window shrank with the grip" 10 at "$x0" "$y0" $((W - 5 - 250)) $((H - 5 - 180))
park
shrunk() {
    shows_file_frame && shows_desktop $((X + W)) $((Y + H - 1)) &&
        shows_desktop $((X + W - 1)) $((Y + H))
}
expect_screen "the frame is painted at the smaller size" 10 shrunk
expect_screen "the speed button keeps its distances to the right and bottom edges" 10 speed_button_kept
pass
