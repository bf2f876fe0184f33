#!/usr/bin/env bash
# The close button ends the demo with exit code 0.
. "$(dirname "$0")/lib.sh"
e2e_start openbox
demo_start
read -r bx by < <(button_centre close)
click_at "$bx" "$by"
expect "the demo ends" 15 demo_ended
expect "with exit code 0" 1 test "$DEMO_CODE" = 0
pass
