#!/usr/bin/env bash
# A bounded libFuzzer run over the image checks that stand before the image
# add-on's decoders. Needs no X server: it only lives here because CTest picks
# up every test_*.sh of this directory.
#
# The fuzzer is built with clang from the checks' own source, instrumented, in
# $PLUMRAE_BUILD_DIR/fuzz; neither the rest of the game nor Allegro is needed
# for it. It mutates the seed corpus (one 16 x 16 cell of the sprite sheet in
# every format the add-on identifies, written by ImageMagick's convert) for
# PLUMRAE_FUZZ_SECONDS (30 by default).
set -euo pipefail

src=${PLUMRAE_SOURCE_DIR:?PLUMRAE_SOURCE_DIR is not set}
out=${PLUMRAE_BUILD_DIR:?PLUMRAE_BUILD_DIR is not set}/fuzz
seconds=${PLUMRAE_FUZZ_SECONDS:-30}
fuzzer=$out/fuzz_images
sources=("$src/tests/fuzz/fuzz_images.cpp" "$src/game/image_check.cpp")

mkdir -p "$out/found_images"

if ! command -v clang++ >/dev/null; then
    echo "clang++ is missing: run tools/install-deps.sh" >&2
    exit 1
fi

stale=0
[ -x "$fuzzer" ] || stale=1
for f in "${sources[@]}" "$src/game/image_check.h"; do
    [ "$f" -nt "$fuzzer" ] && stale=1
done
if [ "$stale" = 1 ]; then
    echo "Building $fuzzer"
    clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined \
        -fno-sanitize-recover=undefined -I"$src" "${sources[@]}" -o "$fuzzer.tmp"
    mv "$fuzzer.tmp" "$fuzzer"
fi

echo "Fuzzing for $seconds s"
log=$out/last_images_run.log
# New inputs go to the build tree's "found_images" directory, never into the
# sources.
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
    "$out/found_images" "$src/tests/fuzz/image_corpus" >"$log" 2>&1 || {
    tail -n 40 "$log"
    exit 1
}
grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)" "$log"
executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
echo "fuzz_images: $executions executions in $seconds s, no fault"
