#!/usr/bin/env bash
# Prints how much CPU the game uses while nobody touches it, on the title menu
# and on a revealed poem, at 1920x1080 and 1024x768 under Xvfb (the X server's
# share apart): tools/measure-cpu.sh limited to those two states. Given several
# builds, runs take turns between them. A figure to read, not a pass/fail test.
#
#   tools/measure-idle-cpu.sh [path/to/plumrae ...]   (default: build/plumrae)
#   MEASURE_SECONDS=10   MEASURE_RUNS=3
MEASURE_STATES=${MEASURE_STATES:-menu poem} MEASURE_SIZES=${MEASURE_SIZES:-1920x1080 1024x768} \
    exec "$(dirname "$0")/measure-cpu.sh" "$@"
