#!/usr/bin/env bash
# The files of platform/graphics form no circle. A unit is a header with its .cpp (Bitmap.h and
# Bitmap.cpp); a unit uses another when either of its files includes the other's header, and the
# uses must have an order (tsort finds any loop). So no header includes itself, and no .cpp
# includes a header that leads back to its own. The files include the SDL headers they use, not
# the umbrella SDL.h. And graphics keeps its pixels itself: no file of platform/graphics, ui or
# streaming, component/ or tools/ includes an SDL header, but Font.cpp (the text engine).
set -euo pipefail
cd "$(dirname "$0")/../platform/graphics"
uses=$(for file in *.h *.cpp; do
    unit=${file%.*}
    echo "$unit $unit"
    sed -nE 's@^[[:space:]]*#[[:space:]]*include[[:space:]]*"(\.\./)?(graphics/)?([A-Za-z0-9_]+)\.h".*@\3@p' "$file" |
        while read -r used; do
            if [ -e "$used.h" ]; then echo "$unit $used"; fi
        done
done | sort -u)
status=0
if ! order=$(echo "$uses" | tsort 2>&1); then
    echo "platform/graphics: the units' uses form a circle:"
    echo "$order" | grep -i "loop\|tsort:" || true
    status=1
fi
if grep -n '#[[:space:]]*include[[:space:]]*<\(SDL2/\)\?SDL\.h>' -- *.h *.cpp; then
    echo "platform/graphics: the files above include the umbrella SDL.h"
    status=1
fi
if grep -rnE '#[[:space:]]*include[[:space:]]*[<"](SDL2/)?SDL' -- . ../ui ../streaming \
    ../../component ../../tools | grep -v '^\./Font\.cpp:'; then
    echo "the files above include SDL headers outside window/ and the text engine"
    status=1
fi
if [ $status -ne 0 ]; then
    echo "the uses (unit, unit it uses):"
    echo "$uses" | awk '$1 != $2'
fi
exit $status
