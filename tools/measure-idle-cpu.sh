#!/usr/bin/env bash
# Prints how much CPU the title menu uses while nobody touches it, at 1920x1080
# and 1024x768 under Xvfb: tools/measure-cpu.sh limited to the menu. A figure
# to read, not a pass/fail test.
#
#   tools/measure-menu-cpu.sh [path/to/plumrae]     (default: build/plumrae)
#   MEASURE_SECONDS=10   MEASURE_RUNS=3
MEASURE_STATES=menu MEASURE_SIZES=${MEASURE_SIZES:-1920x1080 1024x768} \
    exec "$(dirname "$0")/measure-cpu.sh" "$@"
