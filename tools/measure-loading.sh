#!/usr/bin/env bash
# Prints how long each program takes from exec to the end of its dynamic
# loading (every library mapped and relocated), and to its call of al_init
# (the libraries' own initialisers and the program's static objects run in
# between), as medians of MEASURE_RUNS runs that take turns between the
# programs. No X server is
# involved: each program is started without DISPLAY and ends as soon as it
# finds none, so the figure is the loader's alone. Beside it, how many
# libraries each one loads and how many symbols its own executable imports
# (what linking with -z now binds at load time). A figure to read, not a
# pass/fail test.
#
#   tools/measure-loading.sh path/to/program ...   (default: build/plumrae)
#   MEASURE_RUNS=21
#   MEASURE_ENV="LD_BIND_NOW=1"   an environment for every program (here: bind
#                                 every library's symbols at load, not only
#                                 the executable's)
source "$(dirname "$0")/measure-lib.sh"
measure_setup "${1:-}"
programs=("$PLUMRAE_BIN")
for bin in "${@:2}"; do
    programs+=("$(realpath "$bin")")
done
runs=${MEASURE_RUNS:-21}

# "<to loaded> <to al_init>" in milliseconds from the launcher's clock reading.
load_once() {
    local log=$MEASURE_DIR/load.log
    : >"$log"
    (cd "$MEASURE_DIR" && env -u DISPLAY ${MEASURE_ENV:-} PLUMRAE_HOOK_LOG="$log" \
        LD_PRELOAD="$MEASURE_HOOKS" python3 -c '
import os, sys, time
with open(os.environ["PLUMRAE_HOOK_LOG"], "a") as log:
    log.write("launch %d\n" % time.monotonic_ns())
os.execv(sys.argv[1], sys.argv[1:])' "$1") >/dev/null 2>&1 || true
    awk '$1 == "launch" { l = $2 } $1 == "loaded" && l && !d { d = $2 }
        $1 == "step" && $2 == "al_install_system" { printf "%.2f %.2f\n", (d - l) / 1e6, ($3 - l) / 1e6; exit }' "$log"
}

echo "exec -> libraries loaded, and -> al_init, milliseconds; medians of $runs runs${MEASURE_ENV:+ with $MEASURE_ENV}"
echo "load average before: $(load_average)"
for ((run = 0; run < runs; run++)); do
    for ((k = 0; k < ${#programs[@]}; k++)); do
        p=$(((run + k) % ${#programs[@]}))
        load_once "${programs[p]}" >>"$MEASURE_DIR/load-$p"
    done
done
printf "%-8s %8s %8s %10s %8s   %s\n" program loaded al_init libraries imports path
for ((p = 0; p < ${#programs[@]}; p++)); do
    libraries=$(ldd "${programs[p]}" | grep -c '=>')
    imports=$(readelf --dyn-syms -W "${programs[p]}" | awk '$7 == "UND"' | grep -c .)
    printf "%-8s %8s %8s %10s %8s   %s\n" "$p" "$(awk '{ print $1 }' "$MEASURE_DIR/load-$p" | median)" \
        "$(awk '{ print $2 }' "$MEASURE_DIR/load-$p" | median)" "$libraries" "$imports" \
        "${programs[p]}"
done
echo "load average after: $(load_average)"
