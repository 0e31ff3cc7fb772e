#!/usr/bin/env bash
# A bounded libFuzzer run over the poem parser. Needs no X server: it only
# lives here because CTest picks up every test_*.sh of this directory.
#
# The fuzzer is built with clang from the parser's own source, instrumented,
# in $PLUMRAE_BUILD_DIR/fuzz; the rest of the game is not needed for it. It
# first runs once over a few huge generated collections (kept out of git), then
# mutates the seed corpus for PLUMRAE_FUZZ_SECONDS (30 by default).
set -euo pipefail

src=${PLUMRAE_SOURCE_DIR:?PLUMRAE_SOURCE_DIR is not set}
out=${PLUMRAE_BUILD_DIR:?PLUMRAE_BUILD_DIR is not set}/fuzz
seconds=${PLUMRAE_FUZZ_SECONDS:-30}
fuzzer=$out/fuzz_poems
sources=("$src/tests/fuzz/fuzz_poems.cpp" "$src/game/poem_reader.cpp")

mkdir -p "$out/found" "$out/huge"

if ! command -v clang++ >/dev/null; then
    echo "clang++ is missing: run tools/install-deps.sh" >&2
    exit 1
fi

stale=0
[ -x "$fuzzer" ] || stale=1
for f in "${sources[@]}" "$src/game/poem_reader.h" "$src/game/levels.h"; do
    [ "$f" -nt "$fuzzer" ] && stale=1
done
if [ "$stale" = 1 ]; then
    echo "Building $fuzzer"
    clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined \
        -fno-sanitize-recover=undefined -I"$src" "${sources[@]}" -o "$fuzzer.tmp"
    mv "$fuzzer.tmp" "$fuzzer"
fi

# The cases too big to commit: a 10 MB line, 100,000 poems, a title of
# 10,000 characters.
python3 - "$out/huge" <<'EOF'
import sys, os
d = sys.argv[1]
def write(name, text):
    path = os.path.join(d, name)
    if not os.path.exists(path):
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
write("ten_megabyte_line.txt", "x" * (10 * 1024 * 1024) + "\none\ntwo\nthree\n")
write("hundred_thousand_poems.txt", "Title\nfirst verse\nsecond verse\nthird verse\n" * 100000)
write("long_title.txt", "\u6885" * 10000 + "\none\ntwo\nthree\n")
EOF

echo "Running the huge inputs once"
"$fuzzer" -rss_limit_mb=4096 "$out"/huge/*.txt 2>&1 | tail -n 3

echo "Fuzzing for $seconds s"
log=$out/last_run.log
# New inputs go to the build tree's "found" directory, never into the sources.
"$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
    "$out/found" "$src/tests/fuzz/corpus" >"$log" 2>&1 || {
    tail -n 40 "$log"
    exit 1
}
grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)" "$log"
executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
echo "fuzz_poems: $executions executions in $seconds s, no fault"
