#!/usr/bin/env bash
# Fails, naming each file and line, when a tracked C or C++ source is not as
# clang-format (the repository's .clang-format) would write it. `make format`
# rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || {
    echo "clang-format is missing: run tools/install-deps.sh" >&2
    exit 2
}
# The sources git tracks; outside a clone, those of the source folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files '*.cpp' '*.h' '*.c')
else
    files=$(find app platform files readers util screens game checker tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \
        -o -name '*.c' \) | sort)
fi
echo "$files" | xargs clang-format --dry-run -Werror
echo "clang-format: $(echo "$files" | wc -l) files as formatted"
