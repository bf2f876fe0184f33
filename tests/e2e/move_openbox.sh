#!/usr/bin/env bash
# Under openbox, dragging the title bar moves the window by the pointer's delta.
. "$(dirname "$0")/lib.sh"
e2e_start openbox
demo_start
x0=$X y0=$Y
drag $((X + 400)) $((Y + 15)) $((X + 400 + 130)) $((Y + 15 + 70))
expect "the window moved by the pointer's delta" 10 at $((x0 + 130)) $((y0 + 70)) 800 600
park
expect_screen "the frame is drawn at the new place" 10 shows_file_frame
pass
