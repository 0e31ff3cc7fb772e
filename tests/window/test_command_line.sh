#!/usr/bin/env bash
# The command line is answered before anything of the library starts, so it
# needs no display: every run here has DISPLAY unset, where opening a window
# would fail with status 255. --help and --version answer on stdout with
# status 0, anything else gets the usage on stderr and status 2. The help
# names the places the game reads, as they are for this binary and player.
set -uo pipefail
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"
unset DISPLAY WAYLAND_DISPLAY

# A copy in a build-configuration directory: its data is looked for one level up.
bin=$(win_copy_binary "$WIN_TMP/game/Release")
export XDG_DATA_HOME="$WIN_TMP/xdg"
version=$(sed -n 's/^project(plumrae VERSION \([0-9.]*\).*/\1/p' "${PLUMRAE_SOURCE_DIR:?}/CMakeLists.txt")
[ -n "$version" ] || win_fail "no project version in CMakeLists.txt"

failures=0
# run ARGS...: runs the game from WIN_TMP with a bounded wait; sets status and
# leaves its output in WIN_TMP/out and WIN_TMP/err.
run() {
    status=0
    (cd "$WIN_TMP" && timeout 20 "$bin" "$@") >"$WIN_TMP/out" 2>"$WIN_TMP/err" </dev/null || status=$?
}
fail() {
    echo "FAIL: $*"
    echo "  status $status; stdout:"; sed 's/^/    /' "$WIN_TMP/out"
    echo "  stderr:"; sed 's/^/    /' "$WIN_TMP/err"
    failures=$((failures + 1))
}

# first_line FILE PATTERN: the file's first line matches PATTERN; "-" for an
# empty file.
first_line() {
    if [ "$2" = - ]; then
        [ ! -s "$1" ]
    else
        head -n1 "$1" | grep -Eq -- "$2"
    fi
}

# arguments            status  stdout's first line                  stderr's first line
cases=(
    "--help            |0|^Usage: plumrae \[--window\[=WIDTHxHEIGHT\] . --help . --version\]$ |-"
    "-h                |0|^Usage: plumrae                          |-"
    "--version         |0|^plumrae $version$                       |-"
    "--version --bogus |0|^plumrae $version$                       |-"
    "--bogus           |2|-                                        |^plumrae: unknown option '--bogus'$"
    "-v                |2|-                                        |^plumrae: unknown option '-v'$"
    "my-haiku.txt      |2|-                                        |^plumrae: unexpected argument 'my-haiku.txt'"
    "--window=10x10    |2|-                                        |^plumrae: bad window size in '--window=10x10'"
    "--window 800x600  |2|-                                        |^plumrae: unexpected argument '800x600' after --window"
)
for row in "${cases[@]}"; do
    IFS='|' read -r args want_status want_out want_err <<<"$row"
    want_out=$(echo $want_out) want_err=$(echo $want_err)
    # shellcheck disable=SC2086
    run $args
    name="plumrae $(echo $args)"
    [ "$status" = "$want_status" ] || { fail "$name: status $status, expected $want_status"; continue; }
    first_line "$WIN_TMP/out" "$want_out" || { fail "$name: stdout is not $want_out"; continue; }
    first_line "$WIN_TMP/err" "$want_err" || { fail "$name: stderr is not $want_err"; continue; }
    if [ "$want_status" = 2 ]; then
        grep -qx 'Usage: plumrae \[--window\[=WIDTHxHEIGHT\] | --help | --version\]' "$WIN_TMP/err" ||
            fail "$name: no usage on stderr"
    fi
    echo "ok: $name (status $status)"
done

# The places the help names: the player's folder from XDG_DATA_HOME (a
# relative one does not count), the data beside the real binary.
run --help
grep -qxF "  $WIN_TMP/xdg/plumrae" "$WIN_TMP/out" || fail "--help does not name the player's folder $WIN_TMP/xdg/plumrae"
grep -qxF "  $WIN_TMP/game/data" "$WIN_TMP/out" || fail "--help does not name the data directory $WIN_TMP/game/data"
grep -qxF "  $WIN_TMP/game/extradata.zip" "$WIN_TMP/out" || fail "--help does not name $WIN_TMP/game/extradata.zip"
out=$(cd "$WIN_TMP" && XDG_DATA_HOME=relative HOME="$WIN_TMP/home" timeout 20 "$bin" --help) ||
    fail "--help with a relative XDG_DATA_HOME failed"
grep -qxF "  $WIN_TMP/home/.local/share/plumrae" <<<"$out" || fail "with a relative XDG_DATA_HOME, --help does not name HOME's folder"
# Through a symbolic link elsewhere, as /usr/games/plumrae is: the data is the real binary's.
ln -s "$bin" "$WIN_TMP/linked"
out=$(cd / && timeout 20 "$WIN_TMP/linked" --help) || fail "--help through a link failed"
grep -qxF "  $WIN_TMP/game/data" <<<"$out" || fail "--help through a link does not name $WIN_TMP/game/data"
[ ! -e "$WIN_TMP/xdg" ] && [ ! -e "$WIN_TMP/home" ] || fail "answering created the player's folder"

# An answer that cannot be written is no success.
status=0
(cd "$WIN_TMP" && timeout 20 "$bin" --version) >/dev/full 2>"$WIN_TMP/err" || status=$?
[ "$status" = 1 ] || fail "--version into a full device: status $status, expected 1"

[ "$failures" = 0 ] || exit 1
echo "PASS: the command line answers with no display"
