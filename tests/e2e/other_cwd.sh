#!/usr/bin/env bash
# The demo shows the same window whatever folder it is started from: its skin and its skin
# settings both come from beside the executable.
. "$(dirname "$0")/lib.sh"
e2e_start openbox
for dir in "$DEMO_DIR" / "$SRC"; do
    demo_start "$dir"
    park
    if [ "$dir" = "$DEMO_DIR" ]; then
        expect_screen "started from its own folder" 10 shows_file_frame
        keep own
    else
        expect_screen "started from $dir: the same window as from its own folder" 10 same_screen own
    fi
    stop "$DEMO_PID"
    DEMO_PID=""
done
pass
