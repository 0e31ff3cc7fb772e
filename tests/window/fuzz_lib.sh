# The build and the bounded run that the fuzz tests share. Sourced by
# test_fuzz_*.sh, which need no X server: they only live here because CTest
# picks up every test_*.sh of this directory.
#
# Each fuzzer is built with clang, instrumented, from its target and the one
# unit of the game it fuzzes, in $PLUMRAE_BUILD_DIR/fuzz; neither the rest of
# the game nor Allegro is needed for it.
set -euo pipefail

FUZZ_SRC=${PLUMRAE_SOURCE_DIR:?PLUMRAE_SOURCE_DIR is not set}
FUZZ_OUT=${PLUMRAE_BUILD_DIR:?PLUMRAE_BUILD_DIR is not set}/fuzz
FUZZ_SECONDS=${PLUMRAE_FUZZ_SECONDS:-30}
mkdir -p "$FUZZ_OUT"

# fuzz_build NAME FILE...: builds $FUZZ_OUT/NAME from the source files given
# (paths in the source tree; headers only count for staleness; -lNAME links a
# system library) unless it is newer than all of them.
fuzz_build() {
    local fuzzer=$FUZZ_OUT/$1 stale=0 f
    shift
    if ! command -v clang++ >/dev/null; then
        echo "clang++ is missing: run tools/install-deps.sh" >&2
        exit 1
    fi
    [ -x "$fuzzer" ] || stale=1
    local sources=() libraries=()
    for f in "$@"; do
        if [[ $f == -l* ]]; then
            libraries+=("$f")
            continue
        fi
        [ "$FUZZ_SRC/$f" -nt "$fuzzer" ] && stale=1
        [[ $f == *.cpp ]] && sources+=("$FUZZ_SRC/$f")
    done
    if [ "$stale" = 1 ]; then
        echo "Building $fuzzer"
        clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined \
            -fno-sanitize-recover=undefined -I"$FUZZ_SRC" "${sources[@]}" "${libraries[@]}" -o "$fuzzer.tmp"
        mv "$fuzzer.tmp" "$fuzzer"
    fi
}

# fuzz_run NAME MAX_LEN CORPUS: mutates the seed corpus (a folder of the
# source tree) for FUZZ_SECONDS; new inputs go to the build tree's
# $FUZZ_OUT/found_NAME, never into the sources. Fails with the end of the log
# when the fuzzer finds a fault.
fuzz_run() {
    local name=$1 max_len=$2 corpus=$FUZZ_SRC/$3
    local found=$FUZZ_OUT/found_$name log=$FUZZ_OUT/$name.log
    mkdir -p "$found"
    echo "Fuzzing for $FUZZ_SECONDS s"
    "$FUZZ_OUT/$name" -max_total_time="$FUZZ_SECONDS" -max_len="$max_len" -timeout=10 \
        -print_final_stats=1 "$found" "$corpus" >"$log" 2>&1 || {
        tail -n 40 "$log"
        exit 1
    }
    grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)" "$log"
    local executions
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$name: $executions executions in $FUZZ_SECONDS s, no fault"
}
