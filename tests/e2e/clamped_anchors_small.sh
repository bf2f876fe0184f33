#!/usr/bin/env bash
# The case clamped_anchors at scale 1 on a 640x480 screen with no window manager.
E2E_WM=none CLAMP_SCREEN_W=640 CLAMP_SCREEN_H=480 CLAMP_SCALE=1
. "$(dirname "$0")/clamped_anchors.sh"
