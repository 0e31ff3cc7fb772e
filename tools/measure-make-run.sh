#!/usr/bin/env bash
# Prints how long `make run` takes on a fresh clone, from the command to the
# game's first splash frame, under Xvfb: a clone of the given commit into a
# scratch directory, `make run` there, and the first al_flip_display of the
# game it starts (the frame hooks, preloaded into every process make starts).
# Beside it, when the game's own start-up began (its call of al_init), which
# is roughly where the build and the package check ended. Given several
# commits, runs take turns between them and each later one's median is also a
# ratio to the first one's. The packages are not installed by this script:
# what is missing is installed by `make run` itself, as on a fresh machine,
# and is part of the time. A figure to read, not a pass/fail test.
#
#   tools/measure-make-run.sh [COMMIT ...]   (default: HEAD)
#   MEASURE_RUNS=3   MEASURE_JOBS (default: nproc, as make uses)
source "$(dirname "$0")/measure-lib.sh"
commits=("${@:-HEAD}")
runs=${MEASURE_RUNS:-3}
PLUMRAE_BIN=/bin/true # lib.sh wants a game; the clones build their own
MEASURE_DIR=$(mktemp -d "${TMPDIR:-/tmp}/plumrae-measure.XXXXXX")
trap 'rm -rf "$MEASURE_DIR"' EXIT
MEASURE_HOOKS=$MEASURE_DIR/libframe-hooks.so
cc -O2 -shared -fPIC -o "$MEASURE_HOOKS" "$MEASURE_ROOT/tools/measure-frame-hooks.c" -ldl
export PLUMRAE_BIN MEASURE_DIR MEASURE_HOOKS

# Prints "<to first frame> <to al_init>" in seconds, or nothing on a failure.
run_once() {
    (
        set +e
        source "$MEASURE_ROOT/tests/window/lib.sh"
        win_start_x 1024x768x24
        local clone=$WIN_TMP/clone log=$WIN_TMP/hooks.log
        git clone -q --no-checkout "$MEASURE_ROOT" "$clone" && git -C "$clone" checkout -q "$1" ||
            exit 0
        : >"$log"
        python3 -c 'import time; print("launch %d" % time.monotonic_ns())' >>"$log"
        # setsid gives make a process group of its own, so that it and all it started can be ended
        # together by its id.
        (cd "$clone" && PLUMRAE_HOOK_LOG=$log LD_PRELOAD=$MEASURE_HOOKS \
            exec setsid make run ${MEASURE_JOBS:+JOBS=$MEASURE_JOBS}) >"$WIN_TMP/make.log" 2>&1 &
        local make_pid=$!
        local end=$((SECONDS + 1200))
        while [ $SECONDS -lt $end ] && kill -0 "$make_pid" 2>/dev/null; do
            grep -q '^flip' "$log" && break
            sleep 0.1
        done
        kill -- -"$make_pid" 2>/dev/null
        wait "$make_pid" 2>/dev/null
        awk '$1 == "launch" && !l { l = $2 }
            $1 == "step" && $2 == "al_install_system" && !i { i = $3 }
            $1 == "flip" { printf "%.1f %.1f\n", ($2 - l) / 1e9, (i - l) / 1e9; exit }' "$log"
    )
}

echo "make run on a fresh clone -> first splash frame, seconds; medians of $runs runs"
echo "load average before: $(load_average)"
for ((c = 0; c < ${#commits[@]}; c++)); do
    echo "commit $c: ${commits[c]} ($(git -C "$MEASURE_ROOT" log -1 --format='%h %s' "${commits[c]}"))"
done
for ((run = 0; run < runs; run++)); do
    for ((k = 0; k < ${#commits[@]}; k++)); do
        c=$(((run + k) % ${#commits[@]}))
        run_once "${commits[c]}" >>"$MEASURE_DIR/make-$c"
    done
done
first=""
for ((c = 0; c < ${#commits[@]}; c++)); do
    total=$(awk '{ print $1 }' "$MEASURE_DIR/make-$c" | median)
    start=$(awk '{ print $2 }' "$MEASURE_DIR/make-$c" | median)
    [ "$c" -eq 0 ] && first=$total
    ratio=$(awk -v a="$total" -v f="$first" 'BEGIN { if (f > 0) printf "%.2f", a / f }')
    printf "commit %d: %6s s to the first frame (%s of commit 0), the game started at %s s   runs: %s\n" \
        "$c" "$total" "$ratio" "$start" "$(echo $(awk '{ print $1 }' "$MEASURE_DIR/make-$c"))"
done
echo "load average after: $(load_average)"
