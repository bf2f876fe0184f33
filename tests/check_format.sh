#!/usr/bin/env bash
# The sources are formatted by the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find platform component demo tests bench fuzz tools -name '*.cpp' -o -name '*.h')
clang-format --dry-run -Werror $files
