#!/usr/bin/env bash
# Prints what a board costs, side by side: the game as built from a base
# commit (before a change), the game as built here, and the board's floor
# (bench/board_floor.cpp: one screen-sized copy and the game's own petals a
# frame, nothing of the board), each alone in a private Xvfb at each size.
# The game is measured on board 0 standing still and walking (a click on a
# far corner cell every 0.8 s), as tools/measure-cpu.sh does; the floor once,
# it has nothing to walk, and then its two parts alone: the copy, and the
# petals over a cleared buffer. For each: the process's CPU as a share of one core,
# Xvfb's share (it takes each frame from the game), frames a second (counted
# by the frame hooks) and the process's CPU per frame drawn; the base's and
# the build's also as a ratio to the floor's CPU per frame. Runs take turns
# between the three programs, so all meet the same load; each figure is the
# median of MEASURE_RUNS runs, and the load average is printed before and
# after each size. A figure to read, not a pass/fail test.
#
# The base is built once in a scratch worktree of its commit (Release, the
# game alone) into MEASURE_BASE_DIR/<commit>, kept there for the next run.
#
#   tools/measure-board.sh [BASE_COMMIT] [path/to/plumrae]
#       default: main, and build/plumrae with build/bench/plumrae_board_floor
#   MEASURE_SECONDS=8   MEASURE_RUNS=2   MEASURE_SIZES="1280x800 1920x1080 3840x2160"
#   MEASURE_BASE_DIR=build/measure-base   MEASURE_JOBS=2
#   MEASURE_FLOOR=path/to/plumrae_board_floor
source "$(dirname "$0")/measure-lib.sh"
base_commit=${1:-main}
measure_setup "${2:-}"
floor=${MEASURE_FLOOR:-$PLUMRAE_BUILD_DIR/bench/plumrae_board_floor}
[ -x "$floor" ] || {
    echo "no board floor at $floor (configure with -DPLUMRAE_BENCHMARKS=ON and build it)" >&2
    exit 1
}
seconds=${MEASURE_SECONDS:-8}
runs=${MEASURE_RUNS:-2}
sizes=${MEASURE_SIZES:-1280x800 1920x1080 3840x2160}

# The game of a commit, built in a worktree that is removed once the game and
# its data are built; prints the binary's path.
build_base() {
    local sha dir
    sha=$(git -C "$MEASURE_ROOT" rev-parse --verify "$1^{commit}") || exit 1
    dir=${MEASURE_BASE_DIR:-$MEASURE_ROOT/build/measure-base}/${sha:0:12}
    if [ ! -x "$dir/build/plumrae" ]; then
        echo "building the base $1 (${sha:0:12}) in $dir" >&2
        rm -rf "$dir/src"
        git -C "$MEASURE_ROOT" worktree prune
        git -C "$MEASURE_ROOT" worktree add -q --detach "$dir/src" "$sha" >&2
        cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DPLUMRAE_TESTS=OFF \
            >"$dir/configure.log" 2>&1 &&
            cmake --build "$dir/build" -j "${MEASURE_JOBS:-2}" --target plumrae \
                >"$dir/build.log" 2>&1 || {
            echo "the base does not build: see $dir/build.log" >&2
            exit 1
        }
        git -C "$MEASURE_ROOT" worktree remove --force "$dir/src"
    fi
    echo "$dir/build/plumrae"
}
base=$(build_base "$base_commit")

run_game() {
    (
        set +e
        source "$MEASURE_ROOT/tests/window/lib.sh"
        win_start_x "$1x24"
        local xvfb_pid=${WIN_PIDS[0]} walker
        measure_start_game "$(dirname "$2")"
        win_wait_window || win_fail "no game window"
        win_pointer_into 5 5
        measure_wait_menu || win_fail "the title menu never came up"
        measure_start_play || win_fail "no board frame"
        win_move 5 5
        sleep 1
        measure_state still "$xvfb_pid" "$seconds"
        keep_walking &
        walker=$!
        sleep 1
        measure_state walking "$xvfb_pid" "$seconds"
        kill "$walker" && wait "$walker" 2>/dev/null
        return 0
    )
}

# The floor drawing the part named $2 (both, copy or petals), measured as
# the state of that name.
run_floor() {
    (
        set +e
        source "$MEASURE_ROOT/tests/window/lib.sh"
        win_start_x "$1x24"
        local xvfb_pid=${WIN_PIDS[0]}
        measure_launch "$floor" 0 "$2"
        measure_wait_first_frame || win_fail "the floor drew no frame"
        sleep 1
        measure_state "$2" "$xvfb_pid" "$seconds"
    )
}

programs=(base new floor)
echo "A board: CPU of the whole process, % of one core, over ${seconds} s; medians of $runs runs"
echo "base:  $base ($(git -C "$MEASURE_ROOT" log -1 --format='%h %s' "$base_commit" | cut -c1-60))"
echo "new:   $PLUMRAE_BIN"
echo "floor: $floor"
printf "%-10s %-6s %-8s %7s %7s %5s %9s %9s   %s\n" size build state process Xvfb fps \
    "ms/frame" "/ floor" "runs (process %)"
for size in $sizes; do
    echo "load average before $size: $(load_average)"
    for ((run = 1; run <= runs; run++)); do
        run_game "$size" "$base" >>"$MEASURE_DIR/$size-base"
        run_game "$size" "$PLUMRAE_BIN" >>"$MEASURE_DIR/$size-new"
        for part in both copy petals; do
            run_floor "$size" "$part" >>"$MEASURE_DIR/$size-floor"
        done
    done
    # CPU per frame from each run's own pair, then the median.
    per_frame() {
        awk -v s="$2" '$1 == s && $4 > 0 { print 10 * $2 / $4 }' "$MEASURE_DIR/$size-$1" | median
    }
    column() { awk -v s="$2" -v k="$3" '$1 == s { print $k }' "$MEASURE_DIR/$size-$1"; }
    floor_ms=$(per_frame floor both)
    for program in "${programs[@]}"; do
        states="still walking"
        [ "$program" = floor ] && states="both copy petals"
        for state in $states; do
            ms=$(per_frame "$program" "$state")
            ratio=$(awk -v a="$ms" -v f="$floor_ms" \
                'BEGIN { if (a > 0 && f > 0) printf "%.2f", a / f; else print "-" }')
            printf "%-10s %-6s %-8s %6s%% %6s%% %5s %9s %9s   %s\n" "$size" "$program" "$state" \
                "$(column "$program" "$state" 2 | median)" "$(column "$program" "$state" 3 | median)" \
                "$(column "$program" "$state" 4 | median)" \
                "$(awk -v a="$ms" 'BEGIN { if (a > 0) printf "%.2f", a; else print "-" }')" \
                "$ratio" "$(echo $(column "$program" "$state" 2))"
        done
    done
    echo "load average after $size: $(load_average)"
done
