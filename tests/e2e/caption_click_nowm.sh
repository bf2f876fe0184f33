#!/usr/bin/env bash
# The case caption_click with no window manager, where the program moves the window itself.
E2E_WM=none
. "$(dirname "$0")/caption_click.sh"
