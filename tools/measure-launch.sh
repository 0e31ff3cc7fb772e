#!/usr/bin/env bash
# Prints how long programs take from launch to their first frame, side by side
# with the floor under them, under Xvfb, with and without a window manager:
#
#   launch -> first frame   from the instant the process is started (a Python
#                           launcher reads the clock, then execs the program in
#                           its place) to the return of its first al_flip_display:
#                           for the game, the splash's first frame
#
# The floor (bench/startup_floor.cpp) only starts the library, creates the
# game's window with the game's flags, clears it and flips. Everything the game
# takes above it is its own: the libraries it loads, its drivers and add-ons,
# audio, the logo. Each program's start-up is also broken down by call (the
# preloaded tools/measure-frame-hooks.c logs them):
#
#   libraries   exec to the end of the dynamic loading and relocation
#   al_...      time inside that call (the add-ons, drivers, audio, display)
#   the rest    everything else up to the first frame (for the game: the
#               logo's drawing and the first frame's drawing, llvmpipe
#               compiling its shaders on first use)
#   less the window   launch -> first frame less al_create_display, run by
#               run: the window's creation waits on the window manager (up to
#               a second without one) and varies by +-100 ms, more than all
#               the other steps together
#
# Runs take turns between the programs (the floor among them) and each has an
# X server of its own, so all meet the same load on a shared machine; figures
# are medians of MEASURE_RUNS runs, with each program's difference from the
# floor. The load averages are printed before and after. A figure to read, not
# a pass/fail test.
#
#   tools/measure-launch.sh [path/to/plumrae ...]   (default: build/plumrae)
#   MEASURE_FLOOR=path    the floor (default: bench/plumrae_startup_floor in the
#                         first game's build tree, made with -DPLUMRAE_BENCHMARKS=ON)
#   MEASURE_RUNS=7   MEASURE_SIZE=1024x768
#   MEASURE_WMS="none openbox"   window managers to measure under, in turn; the
#                         script installs openbox (and x11-utils) if missing
source "$(dirname "$0")/measure-lib.sh"
measure_setup "${1:-}"
programs=("${MEASURE_FLOOR:-$PLUMRAE_BUILD_DIR/bench/plumrae_startup_floor}" "$PLUMRAE_BIN")
for bin in "${@:2}"; do
    programs+=("$(realpath "$bin")")
done
[ -x "${programs[0]}" ] || {
    echo "no floor at ${programs[0]} (configure with -DPLUMRAE_BENCHMARKS=ON and build)" >&2
    exit 1
}

runs=${MEASURE_RUNS:-7}
size=${MEASURE_SIZE:-1024x768}
wms=${MEASURE_WMS:-none openbox}

# One run of one program: lines "<step> <ms>", the whole first and then each
# step up to the first frame; nothing if it never showed a frame.
run_once() {
    (
        set +e
        source "$MEASURE_ROOT/tests/window/lib.sh"
        win_start_x "${size}x24"
        measure_start_wm
        measure_launch "$1"
        measure_wait_first_frame 60 || exit 0
        awk '
            $1 == "launch" { launch = $2 }
            # Python, which starts the program, loads the hooks too: its line comes first.
            $1 == "loaded" && launch && !loaded { loaded = $2 }
            $1 == "flip" { flip = $2; exit }
            $1 == "display" { step["al_create_display"] += $3 - $2 }
            $1 == "step" && $2 != "al_create_bitmap" { step[$2] += $4 - $3 }
            # The first bitmap is the logo; it is drawn into after it is made.
            $1 == "step" && $2 == "al_create_bitmap" && !bitmap { bitmap = 1; step[$2] += $4 - $3 }
            END {
                printf "launch->first-frame %.2f\n", (flip - launch) / 1e6
                printf "less-the-window %.2f\n", (flip - launch - step["al_create_display"]) / 1e6
                printf "libraries %.2f\n", (loaded - launch) / 1e6
                rest = flip - loaded
                for (s in step) { printf "%s %.2f\n", s, step[s] / 1e6; rest -= step[s] }
                printf "the-rest %.2f\n", rest / 1e6
            }' "$HOOK_LOG"
    )
}

# The median of one step of one program, "-" if it never ran that step.
step_median() {
    local value
    value=$(awk -v s="$2" '$1 == s { print $2 }' "$1" | median)
    echo "${value:--}"
}

echo "launch -> first frame under Xvfb at $size, milliseconds; medians of $runs runs"
echo "load average before: $(load_average)"
for ((p = 0; p < ${#programs[@]}; p++)); do
    echo "program $p: ${programs[p]}$([ $p -eq 0 ] && echo '  (the floor)')"
done
steps=(launch-\>first-frame less-the-window libraries al_install_system al_install_keyboard al_install_mouse
    al_install_joystick al_get_monitor_info al_create_display al_install_audio al_reserve_samples
    al_init_acodec_addon al_init_primitives_addon al_init_font_addon al_init_ttf_addon
    al_init_image_addon PHYSFS_init al_create_bitmap the-rest)
for wm in $wms; do
    export MEASURE_WM=""
    [ "$wm" = none ] || MEASURE_WM=$wm
    for ((run = 0; run < runs; run++)); do
        # Each run starts with another program, so none is always first.
        for ((k = 0; k < ${#programs[@]}; k++)); do
            p=$(((run + k) % ${#programs[@]}))
            run_once "${programs[p]}" >>"$MEASURE_DIR/launch-$wm-$p"
        done
    done
    echo
    echo "window manager: $wm"
    printf "%-26s" "step"
    for ((p = 0; p < ${#programs[@]}; p++)); do
        printf "%12s" "program $p"
        [ $p -gt 0 ] && printf "%12s" "- floor"
    done
    echo
    for step in "${steps[@]}"; do
        printf "%-26s" "$step"
        floor=$(step_median "$MEASURE_DIR/launch-$wm-0" "$step")
        for ((p = 0; p < ${#programs[@]}; p++)); do
            value=$(step_median "$MEASURE_DIR/launch-$wm-$p" "$step")
            printf "%12s" "$value"
            [ $p -gt 0 ] && printf "%12s" "$(awk -v a="$value" -v f="$floor" \
                'BEGIN { if (a == "-") a = 0; if (f == "-") f = 0; printf "%+.1f", a - f }')"
        done
        echo
    done
    printf "%-26s" "runs (launch -> frame)"
    for ((p = 0; p < ${#programs[@]}; p++)); do
        printf "  [%s]" "$(echo $(awk '$1 == "launch->first-frame" { print $2 }' \
            "$MEASURE_DIR/launch-$wm-$p"))"
    done
    echo
done
echo "load average after: $(load_average)"
