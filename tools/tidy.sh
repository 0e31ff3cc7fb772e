#!/usr/bin/env bash
# clang-tidy over every tracked C and C++ source, with the checks of
# .clang-tidy, each file compiled as the build tree compiles it
# (BUILD/compile_commands.json; a file the tree does not build, a fuzz target
# say, takes the flags of its nearest neighbour). Prints each finding and
# fails when there is one.
#
#   tools/tidy.sh [--changed] [BUILD]     (default build; JOBS files at a time)
#
# --changed (the test "tidy") skips a file that passed before, unchanged, in
# this build tree, while .clang-tidy, every header and the compile commands
# are unchanged too; any change to those checks every file again.
set -euo pipefail
cd "$(dirname "$0")/.."
changed=""
if [ "${1:-}" = --changed ]; then
    changed=yes
    shift
fi
build=${1:-build}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
[ -f "$build/compile_commands.json" ] || {
    echo "no $build/compile_commands.json: configure the build tree first" >&2
    exit 2
}
command -v clang-tidy >/dev/null || {
    echo "clang-tidy is missing: run tools/install-deps.sh" >&2
    exit 2
}
# The sources git tracks; outside a clone, those of the source folders.
tracked() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files "$@"
    else
        local names=() pattern
        for pattern in "$@"; do
            names+=(-o -name "$pattern")
        done
        find app platform files readers util screens game checker tests tools bench -type f \( "${names[@]:1}" \) | sort
    fi
}
files=$(tracked '*.cpp' '*.c')

# What passed is kept as one file a source, named after its path and holding
# the hash of its content.
passed=$build/tidy-passed
if [ -n "$changed" ]; then
    key=$(cat .clang-tidy $(tracked '*.h') "$build/compile_commands.json" | sha1sum)
    if [ "$(cat "$passed/KEY" 2>/dev/null)" != "$key" ]; then
        rm -rf "$passed"
        mkdir -p "$passed"
        echo "$key" >"$passed/KEY"
    fi
    todo=""
    for f in $files; do
        [ "$(cat "$passed/${f//\//_}" 2>/dev/null)" = "$(sha1sum <"$f")" ] || todo+="$f"$'\n'
    done
    files=$todo
fi

count=$(printf '%s' "$files" | grep -c . || true)
# One clang-tidy a file; xargs fails if any of them does.
printf '%s' "$files" | PASSED=${changed:+$passed} xargs -r -P "$jobs" -I{} bash -c '
    clang-tidy -p "$0" --quiet "$1" 2>/dev/null || exit 1
    [ -z "$PASSED" ] || sha1sum <"$1" >"$PASSED/${1//\//_}"' "$build" {}
echo "clang-tidy: $count files checked${changed:+ (the others passed unchanged before)}, no finding"
