#!/usr/bin/env bash
# Explores a fuzz target for FUZZ_SECONDS (default 60): libFuzzer mutates the
# inputs of the folders given (the seed corpus, the crash inputs, and the
# inputs found by earlier explorations) and writes every input that reaches new
# code to WORK_DIR/found, and an input that makes the target fail to
# WORK_DIR/crash-*. The source tree is never written. Fails, naming the input,
# when the target fails.
#
#   FUZZ_SECONDS=600 explore.sh FUZZER WORK_DIR MAX_LEN FOLDER...
set -euo pipefail

fuzzer=$1 work=$2 max_len=$3
shift 3
name=$(basename "$fuzzer")
seconds=${FUZZ_SECONDS:-60}
folders=()
for folder in "$@"; do
    [ -d "$folder" ] && folders+=("$folder")
done
mkdir -p "$work/found"
log=$work/explore.log

echo "$name: exploring for $seconds s; new inputs go to $work/found"
# The first folder is the one libFuzzer writes new inputs to.
if ! "$fuzzer" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/found" "${folders[@]}" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$name: a fault; the input that shows it is named above (artifact $work/crash-...)." >&2
    echo "Once it is mended, add the input to tests/fuzz/crashes/$name/ so the tests replay it." >&2
    exit 1
fi
executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
echo "$name: $executions executions in $seconds s, no fault; $(ls "$work/found" | wc -l) inputs in $work/found"
