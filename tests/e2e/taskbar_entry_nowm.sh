#!/usr/bin/env bash
# The case taskbar_entry with no window manager.
E2E_WM=none
. "$(dirname "$0")/taskbar_entry.sh"
