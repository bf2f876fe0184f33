#!/usr/bin/env bash
# The demo on 16-bit and 30-bit true-colour screens looks as on a 24-bit one, as far as each screen
# can show it: the file skin as it starts, and the shaped picture skin after a click on
# "Zmień skórkę", compared pixel by pixel with the 24-bit screenshots at the screen's precision (the
# top 5, 6 and 5 bits of red, green and blue at 16 bits; all 8 at 30), with the same outline.
. "$(dirname "$0")/lib.sh"

# The 24-bit screenshots, kept apart while each server starts (which empties the case's folder).
REFS=$(mktemp -d)
trap 'cleanup; rm -rf "$REFS"' EXIT
OUTLINE=""
# The latest screenshot equals a 24-bit one at the precision given.
shows_at_precision() { same_at_precision "$SHOT" "$@"; }

# run_at <depth> <red bits> <green bits> <blue bits>: the two looks on a screen of that depth.
run_at() {
    local depth=$1 bits=("$2" "$3" "$4") sx sy
    e2e_start none 1280x1024 "$depth"
    cp "$REFS"/. "$SHOTS/" -r
    demo_launch
    park
    if [ "$depth" = 24 ]; then
        expect_screen "24 bits: the file skin is painted" 10 shows_file_frame
        cp "$SHOT" "$REFS/file-24.ppm"
    else
        expect_screen "$depth bits: the file skin as at 24 bits" 10 \
            shows_at_precision "$SHOTS/file-24.ppm" "${bits[@]}"
    fi
    read -r sx sy < <(speed_centre)
    click_at "$sx" "$sy"
    park
    if [ "$depth" = 24 ]; then
        expect_screen "24 bits: the picture skin" 10 shows_picture_skin
        cp "$SHOT" "$REFS/picture-24.ppm"
        OUTLINE=$(shape_extents)
    else
        expect_screen "$depth bits: the picture skin as at 24 bits" 10 \
            shows_at_precision "$SHOTS/picture-24.ppm" "${bits[@]}"
        expect "$depth bits: the outline as at 24 bits" 5 shape_is "$OUTLINE"
    fi
    e2e_stop
}

run_at 24 8 8 8
run_at 16 5 6 5
run_at 30 8 8 8
pass
