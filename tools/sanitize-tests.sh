#!/usr/bin/env bash
# Builds the game, its unit tests and the programs of its real-window tests
# with AddressSanitizer and UndefinedBehaviorSanitizer in a build tree of their
# own ($BUILD_DIR/asan, BUILD_DIR defaults to "build"; PLUMRAE_ASAN_DIR
# overrides the whole path) and runs there the tests labelled "sanitize": the
# unit tests, as one process, and the real-window tests that take the game's
# code where a memory fault can hide (tests/CMakeLists.txt lists them, with
# why). Any memory error, undefined behaviour or leak outside the system
# libraries named in tests/sanitizer/lsan.supp fails the run.
#
# PLUMRAE_WERROR=ON makes compiler warnings errors, as in CI. JOBS sets the
# build's parallelism (default: the number of cores), TEST_JOBS
# the tests' (default JOBS + 1): most real-window tests spend part of their
# time waiting on the game.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=${BUILD_DIR:-build}
dir=${PLUMRAE_ASAN_DIR:-$build/asan}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
test_jobs=${TEST_JOBS:-$((jobs + 1))}

# -O1 keeps the sanitized tests quick enough; Debug keeps the assertions.
# Configured every time (a second or two): a tree made before a target was
# added would not know the target that is built next.
cmake -S "$source_dir" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DPLUMRAE_SANITIZE=ON \
    -DPLUMRAE_WERROR="${PLUMRAE_WERROR:-OFF}" \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" >/dev/null
cmake --build "$dir" -j "$jobs" --target plumrae_sanitized_programs

# verify_asan_link_order=0: the window tests preload a small library of their
# own ahead of the sanitizer's runtime, which is harmless here.
# exitcode=23: a leak ends the program with a status no test expects.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:verify_asan_link_order=0:exitcode=23"
export LSAN_OPTIONS="suppressions=$source_dir/tests/sanitizer/lsan.supp:print_suppressions=0:exitcode=23"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The monkey's minute is spent in the normal run; here half of it will do.
export PLUMRAE_MONKEY_SECONDS=${PLUMRAE_MONKEY_SECONDS:-30}
# A leak shows in the report after one game as after twenty; the normal run
# plays the twenty that its memory reading compares, so six will do here.
export PLUMRAE_LEAK_GAMES=${PLUMRAE_LEAK_GAMES:-6}

start=$SECONDS
(cd "$dir" && ctest --output-on-failure -j "$test_jobs" -L sanitize)
echo "sanitized tests: passed in $((SECONDS - start)) s"
