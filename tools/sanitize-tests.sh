#!/usr/bin/env bash
# Builds the game, its unit tests and its real-window tests with
# AddressSanitizer and UndefinedBehaviorSanitizer in a build tree of their own
# ($BUILD_DIR/asan, BUILD_DIR defaults to "build"; PLUMRAE_ASAN_DIR overrides
# the whole path) and runs them there. Any memory error, undefined behaviour
# or leak outside the system libraries named in tests/sanitizer/lsan.supp
# fails the run.
#
# The unit tests run as one process (one sanitized start-up instead of one a
# test case). Left out: the package test (it packs the normal build), the fuzz
# test (it builds its own instrumented fuzzer), and tests whose code paths a
# sanitized test here already takes, to keep the run near five minutes on two
# cores: the twenty-game replay (the leak check plays twenty games, with
# moves), the close during the splash and the missing font (rows of the
# close-box and font tables), the archive test (rows of the data-directory
# table), the wide-screen game (the same game on a wider board) and the menu
# drag (the menu's clicks and keys are in the other menu tests).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=${BUILD_DIR:-build}
dir=${PLUMRAE_ASAN_DIR:-$build/asan}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# GoogleTest's cases are the names with a dot in them ("Suite.Case").
exclude=${PLUMRAE_SANITIZE_EXCLUDE:-'\.|^window_(package|fuzz_poems|game_replay|game_playthrough|close_during_splash|missing_font|extradata|game_wide|menu_drag)$'}

# -O1 keeps the sanitized tests quick enough; Debug keeps the assertions.
[ -f "$dir/CMakeCache.txt" ] || cmake -S "$source_dir" -B "$dir" -DCMAKE_BUILD_TYPE=Debug \
    -DPLUMRAE_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1"
cmake --build "$dir" -j "$jobs"

# verify_asan_link_order=0: the window tests preload a small library of their
# own ahead of the sanitizer's runtime, which is harmless here.
# exitcode=23: a leak ends the program with a status no test expects.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:verify_asan_link_order=0:exitcode=23"
export LSAN_OPTIONS="suppressions=$source_dir/tests/sanitizer/lsan.supp:print_suppressions=0:exitcode=23"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The monkey's minute is spent in the normal run; here half of it will do.
export PLUMRAE_MONKEY_SECONDS=${PLUMRAE_MONKEY_SECONDS:-30}

start=$SECONDS
(cd "$dir/tests" && ./plumrae_tests --gtest_brief=1)
(cd "$dir" && ctest --output-on-failure -j "$jobs" -E "$exclude")
echo "sanitized tests: passed in $((SECONDS - start)) s"
