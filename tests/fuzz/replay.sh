#!/usr/bin/env bash
# Runs a fuzz target once over each input it is given, as a test: the files of
# each folder named (a folder that does not exist holds none) and, with a
# generator, the big inputs it writes into the build tree (made once, kept out
# of git). Nothing is mutated, so every run is the same. Fails, with the
# fuzzer's report, on the first input that makes the target fail.
#
#   replay.sh FUZZER WORK_DIR GENERATOR|- FOLDER...
set -euo pipefail

fuzzer=$1 work=$2 generator=$3
shift 3
inputs=()
for folder in "$@"; do
    [ -d "$folder" ] || continue
    for file in "$folder"/*; do
        [ -f "$file" ] && inputs+=("$file")
    done
done
if [ "$generator" != - ]; then
    mkdir -p "$work/generated"
    python3 "$generator" "$work/generated"
    inputs+=("$work/generated"/*)
fi
[ ${#inputs[@]} -gt 0 ] || {
    echo "no input to replay" >&2
    exit 1
}

log=$work/replay.log
# Given files rather than folders, libFuzzer runs each once, whole, and stops.
# The big inputs need more memory than its default limit of 2 GB.
if ! "$fuzzer" -rss_limit_mb=4096 -timeout=60 "${inputs[@]}" >"$log" 2>&1; then
    tail -n 60 "$log"
    # libFuzzer names each input as it starts it: the last one named failed.
    echo "$(basename "$fuzzer") fails on $(sed -n 's/^Running: //p' "$log" | tail -n 1)" >&2
    exit 1
fi
echo "$(basename "$fuzzer"): ${#inputs[@]} inputs replayed, no fault"
