#!/usr/bin/env bash
# The case scale_looks with no window manager.
E2E_WM=none
. "$(dirname "$0")/scale_looks.sh"
